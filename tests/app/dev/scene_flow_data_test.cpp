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
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/ui/button.h"
#include "tests/app/dev/scene_flow_fixture.h"

namespace Quorbel::Dev {
namespace {

class ShippedDataTest : public testing::SceneFlowTest {
 protected:
  void SetUp() override {
    SceneFlowTest::SetUp();
    engine::SceneManager::Reset();  // the scene files, not the fixture's code-built scenes
    engine::Resources::SetRoots(DefaultAssetRoots());
    engine::InstallDataLoaders();  // the scene files' loader again, after the reset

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
  OpenScene(GetParam());
  EXPECT_TRUE(engine::GameObject::Find("UICamera")) << "the loading screen and the overlays draw through it";
  EXPECT_TRUE(engine::GameObject::Find("EventSystem"));
  ASSERT_NE(Controller(), nullptr);
  EXPECT_TRUE(Controller()->loadingObj);
  EXPECT_EQ(problems, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneFileTest,
                         ::testing::Values("MainScene", "VideoZone", "VideoScene", "MoreAppsScene",
                                           "ScreenSizePreview"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(ShippedDataTest, TheActivitySceneWithoutItsContentShowsTheStandIn) {
  Util::QBListDataManager::activityName = "games";
  Util::QBListDataManager::contentsName = "nosuchgame";
  OpenScene("Activity");
  EXPECT_TRUE(engine::GameObject::Find("FallbackUI/btn_home"));
  for (const std::string& line : problems) ADD_FAILURE() << line;
}

TEST_F(ShippedDataTest, EveryContentHasItsBackgroundColour) {
  for (const char* contents : {"bread", "bubbletap", "cardflip", "coloring", "musictap", "running"}) {
    log().Clear();
    Util::QBListDataManager::contentsName = contents;
    OpenScene("Activity");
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
  button->Press();
  ASSERT_TRUE(RunUntil([&] { return ActiveScene() == c.scene; })) << c.button;
  if (*c.contents) EXPECT_EQ(Util::QBListDataManager::contentsName, c.contents);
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
