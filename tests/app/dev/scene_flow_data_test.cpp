// The scene flow's shipped data, read from the app's real asset folders with
// the app's components: the scenes and the loading screen build without a
// complaint, the loading screen moves, and the menu opens every content.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/app_components.h"
#include "app/app_setup.h"
#include "app/dev/qb_activity_loader.h"
#include "app/dev/qb_scene_controller.h"
#include "app/util/qb_list_data_manager.h"
#include "engine/anim/animation_system.h"
#include "engine/physics/physics_2d.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "app/util/moreapps/more_apps_data_manager.h"
#include "app/util/moreapps/more_apps_scene_manager.h"
#include "engine/core/file_io.h"
#include "engine/core/screen.h"
#include "engine/data/localization.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/data/resources.h"
#include "engine/net/reachability.h"
#include "engine/data/template.h"
#include "engine/ui/button.h"
#include "tests/app/dev/scene_flow_fixture.h"

namespace Quorbel::Dev {
namespace {

// Swaps the base fixture's temporary assets and code-built scenes for the app's real ones, and
// gathers what is logged at Warning or above between the end of SetUp and TearDown. Several tests
// compare that list with an exact expectation, so a new warning during a scene's start makes them
// fail.
class ShippedDataTest : public testing::SceneFlowTest {
 protected:
  void SetUp() override {
    SceneFlowTest::SetUp();
    engine::SceneManager::Reset();  // the scene files, not the fixture's code-built scenes
    engine::Resources::SetRoots(DefaultAssetRoots());
    engine::InstallDataLoaders();  // the scene files' loader again, after the reset

    // Added last, so messages from the set-up itself do not count as problems. The lambda holds
    // this, so the sink must not outlive the fixture.
    sink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& line) {
      if (level >= engine::LogLevel::Warning) problems.push_back(line);
    });
  }
  void TearDown() override {
    engine::Log::RemoveSink(sink);
    SceneFlowTest::TearDown();
  }

  int sink = 0;
  std::vector<std::string> problems;
};

class SceneFileTest : public ShippedDataTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SceneFileTest, BuildsWithoutAComplaintAndHasTheUICamera) {
  // OpenScene asserts inside a helper, which ends the helper but not the test, so the checks below
  // still run when the scene did not open.
  OpenScene(GetParam());
  EXPECT_TRUE(engine::GameObject::Find("UICamera")) << "the loading screen and the overlays draw through it";
  EXPECT_TRUE(engine::GameObject::Find("EventSystem"));
  ASSERT_NE(Controller(), nullptr);
  EXPECT_TRUE(Controller()->loadingObj);
  EXPECT_EQ(problems, std::vector<std::string>{});
}

// The banner grid's container: sized for the rows, shrunk for banners whose
// picture could not be had, and widened and inset on a very long screen.
TEST_F(ShippedDataTest, TheMoreAppsContainerFollowsTheBannersAndTheScreen) {
  // Five banners are used in each case. In portrait the expected heights for 0, 1 and 2 missing
  // pictures are 2279, 2229 and 1536: the first miss takes off 50, the second 693 more. On
  // 2400x1080 the width is 1850 + 123 = 1973, and the same 123 is the back button's move, while
  // the padding is 50 more than it, 173. 2048x1536 is landscape too, but stays at 1850.
  struct Case {
    int width, height, failures;
    float size;      // the container's extent along the scroll direction
    // -1 means the case does not check the padding.
    float inset;     // the grid's left padding
    // Added to the button's usual x of 28, so the long screen expects 151.
    float backMove;  // how far the back button moved right
  } cases[] = {
      {1080, 1920, 0, 3 * 743 + 50, -1, 0},
      {1080, 1920, 1, 3 * 743 + 50 - 50, -1, 0},
      {1080, 1920, 2, 3 * 743 + 50 - (693 + 50), -1, 0},
      {2400, 1080, 0, 3 * 600 + 50 + 123, 173, 123},
      {2048, 1536, 0, 3 * 600 + 50, -1, 0},
  };
  const std::filesystem::path cache = Util::MoreApps::MoreAppsDataManager::localFolderPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " failures " + std::to_string(c.failures));
    engine::Screen::SetSize(c.width, c.height);
    engine::SetReachabilityOverride(engine::Reachability::NotReachable);
    Util::MoreApps::OrderedMap<Util::MoreApps::QBBannerData> banners;
    // Files outlast a pass of the outer loop, so a missing picture has to be deleted and not just
    // left unwritten: the first case writes all five, and the second must take banner_0.png away
    // again. With two failures, banners 0 and 1 are removed and 2 to 4 written.
    for (int i = 0; i < 5; ++i) {
      Util::MoreApps::QBBannerData b;
      b.url = "http://s/banner_" + std::to_string(i) + ".png";
      b.checksum = "c";
      b.size = 4;
      b.stordId = "s";
      b.urlScheme = "x://";
      // The first `failures` pictures are missing, and there is no network to fetch them.
      if (i >= c.failures) engine::FileIO::WriteAtomic((cache / ("banner_" + std::to_string(i) + ".png")).string(), std::string_view("data"));
      else std::filesystem::remove(cache / ("banner_" + std::to_string(i) + ".png"));
      banners.emplace_back("app" + std::to_string(i), b);
    }
    Util::MoreApps::MoreAppsDataManager::Instance().SetBannerData(banners);
    OpenScene("MoreAppsScene");
    AdvanceSeconds(1.0);
    // Taken back before the first assertion of this body, so that an early return cannot leave the
    // override on for later tests.
    engine::SetReachabilityOverride(std::nullopt);
    auto* manager = engine::GameObject::Find("MoreApps")->GetComponent<Util::MoreApps::MoreAppsSceneManager>();
    ASSERT_NE(manager->bannerContainerRect.get(), nullptr);
    const engine::Vector2 size = manager->bannerContainerRect->sizeDelta();
    // The list scrolls sideways in landscape and downwards in portrait, so the width or the height
    // is the extent to compare.
    EXPECT_FLOAT_EQ(manager->isLandscape ? size.x : size.y, c.size);
    EXPECT_EQ(manager->failedCount, c.failures);
    if (c.inset >= 0) {
      auto* grid = manager->bannerContainerRect->gameObject()->GetComponent<engine::ui::GridLayoutGroup>();
      EXPECT_FLOAT_EQ(grid->padding.left, c.inset);
    }
    auto* back = engine::GameObject::Find("Btn_back")->GetComponent<engine::ui::RectTransform>();
    EXPECT_FLOAT_EQ(back->anchoredPosition().x, 28 + c.backMove);
  }
  engine::Screen::SetSize(1560, 720);
}

// The lambda makes the scene's name the suffix of the test's name, so the values must stay unique
// and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenes, SceneFileTest,
                         ::testing::Values("MainScene", "VideoZone", "VideoScene", "ScreenSizePreview"),
                         [](const auto& info) { return std::string(info.param); });

// Offline on a first run there is nothing cached: the scene says so and
// stays empty but for its title bar.
TEST_F(ShippedDataTest, TheMoreAppsSceneOfflineWithoutACacheSaysSoAndShowsNoBanner) {
  engine::Localization::Load();
  engine::SetReachabilityOverride(engine::Reachability::NotReachable);
  OpenScene("MoreAppsScene");
  AdvanceSeconds(1.0);
  engine::SetReachabilityOverride(std::nullopt);
  EXPECT_TRUE(engine::GameObject::Find("UICamera"));
  EXPECT_TRUE(engine::GameObject::Find("Btn_back"));
  EXPECT_EQ(engine::GameObject::Find("BannerButton"), nullptr);
  EXPECT_FALSE(engine::GameObject::Find("Loading")) << "the loading indicator goes once the list is known empty";
  // The exact list, in order: first the absent version record, then a line saying in Korean that
  // the banner list is empty or cannot be loaded. An extra warning fails the test as much as a
  // missing one.
  EXPECT_EQ(problems, (std::vector<std::string>{"more apps: no more-apps version record",
                                                "배너리스트가 비어있거나 로드할 수 없습니다."}));
}

TEST_F(ShippedDataTest, TheActivitySceneWithoutItsContentShowsTheStandIn) {
  Util::QBListDataManager::activityName = "games";
  Util::QBListDataManager::contentsName = "nosuchgame";
  OpenScene("Activity");
  EXPECT_TRUE(engine::GameObject::Find("FallbackUI/btn_home"));
  for (const std::string& line : problems) ADD_FAILURE() << line;
}

TEST_F(ShippedDataTest, EveryContentHasItsBackgroundColour) {
  for (const char* contents : {"bread", "bubbletap", "cardflip", "coloring", "musictap", "running"}) {
    // Without the clear, the message left by the previous content would satisfy the check for this
    // one.
    log().Clear();
    Util::QBListDataManager::contentsName = contents;
    OpenScene("Activity");
    // Matches up to the #, so any colour code passes; the value itself is not compared.
    EXPECT_TRUE(log().Contains("change camera color form code obj : #")) << contents;
    EXPECT_FALSE(log().Contains("can't find color code obj")) << contents;
  }
}

TEST_F(ShippedDataTest, TheLoadingScreenMoves) {
  OpenScene("MainScene");
  engine::GameObject* loading = Controller()->loadingObj.get();
  ASSERT_NE(loading, nullptr);
  loading->SetActive(true);
  StepFrames(1);
  // The first active pose object wins. If all three are off it returns none, which then lands in
  // the set and fails the comparison below, so a gap between poses seen on a frame is caught too.
  auto pose = [loading] {
    for (const char* f : {"f1", "f2", "f3"})
      if (loading->transform()->Find(std::string("Mascot/") + f)->gameObject()->activeSelf()) return std::string(f);
    return std::string("none");
  };
  auto bubbleY = [loading] { return loading->transform()->Find("Bubbles/b1")->localPosition().y; };

  std::set<std::string> poses;
  const float y0 = bubbleY();
  for (int i = 0; i < 60; ++i) {
    poses.insert(pose());
    StepFrames(1);
  }
  EXPECT_EQ(poses, (std::set<std::string>{"f1", "f2", "f3"})) << "the mascot goes through its three poses in a second";
  EXPECT_GT(bubbleY(), y0 + 50) << "the bubbles rise";
  EXPECT_EQ(problems, std::vector<std::string>{});
}

// Whichever menu the app ships, each of its buttons opens what it is named after.
struct MenuCase {
  const char* button;
  const char* scene;
  const char* contents;  // "" when the scene is no activity
};

class MenuButtonTest : public ShippedDataTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuButtonTest, TheMenuButtonOpensItsScene) {
  const MenuCase& c = GetParam();
  OpenScene("MainScene");
  engine::GameObject* object = engine::GameObject::Find(c.button);
  ASSERT_NE(object, nullptr) << c.button;
  auto* button = object->GetComponent<engine::ui::Button>();
  ASSERT_NE(button, nullptr) << c.button;
  // Works the button component directly, without a tap on the screen, so whether something covers
  // the button is not tested here.
  button->Press();
  // The change of scene may take some frames, so it is polled, for about ten seconds of engine
  // time at most.
  ASSERT_TRUE(RunUntil([&] { return ActiveScene() == c.scene; })) << c.button;
  // Tests the first character: the empty string of the video case skips the check, since VideoZone
  // is no activity.
  if (*c.contents) {
    EXPECT_EQ(Util::QBListDataManager::contentsName, c.contents);
  }
}

INSTANTIATE_TEST_SUITE_P(Buttons, MenuButtonTest,
                         ::testing::Values(MenuCase{"bread", "Activity", "bread"},
                                           MenuCase{"bubbletap", "Activity", "bubbletap"},
                                           MenuCase{"cardflip", "Activity", "cardflip"},
                                           MenuCase{"coloring", "Activity", "coloring"},
                                           MenuCase{"musictap", "Activity", "musictap"},
                                           MenuCase{"running", "Activity", "running"},
                                           MenuCase{"video", "VideoZone", ""}),
                         [](const auto& info) { return std::string(info.param.button); });

}  // namespace
}  // namespace Quorbel::Dev
