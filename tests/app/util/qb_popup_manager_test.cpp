/*
 * Checks the stack of open popups and how closing them affects the scene's touch ban. A popup
 * joins the stack as soon as its component is added, and both the back key and a popup's own close
 * button take the newest one off. The closed popup is hidden at once and destroyed half a second
 * later. The stack and `isTouchBen` are static, so tests that depend on the flag's starting value
 * reset it first. Further tests cover popups lost in a scene change and popups made from a
 * template.
 */
#include "app/util/qb_popup_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/dev/qb_base_framework.h"
#include "app/util/popup_type.h"
#include "app/util/qb_base_popup.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

using Dev::QBBaseFramework;

// A popup that counts how often it was closed, to show which one a back press reached.
class CountingPopup : public QBBasePopup {
 public:
  // Counts first and then hands over to the base, so the popup still closes like an ordinary one.
  void ClosePopup() override {
    ++closed;
    QBBasePopup::ClosePopup();
  }
  int closed = 0;
};

class PopupStackTest : public engine::testing::EngineTest {
 protected:
  // An empty scene to switch to; loading it takes away the current scene's objects, which the
  // tests on lost popups need.
  void SetUp() override { engine::SceneManager::RegisterScene("Other", [] {}); }
  // Adding the component is all it takes to register; the tests read the stack right afterwards
  // without stepping a frame.
  CountingPopup* Open(const std::string& name) {
    return engine::GameObject::Create(name)->AddComponent<CountingPopup>();
  }
  // Oldest first, so `back()` is the topmost popup.
  static std::vector<QBBasePopup*> Stack() { return QBPopupManager::Popups(); }
};

// The flag starts at a known false, so the last check shows that a press with nothing to close
// leaves it alone.
TEST_F(PopupStackTest, RemoveOnAnEmptyStackIsFalseAndChangesNothing) {
  QBBaseFramework::isTouchBen = false;
  EXPECT_FALSE(QBPopupManager::RemovePopup());
  EXPECT_TRUE(Stack().empty());
  EXPECT_FALSE(QBBaseFramework::isTouchBen);
}

TEST_F(PopupStackTest, BackPressesCloseTheNewestFirst) {
  CountingPopup* first = Open("first");
  CountingPopup* second = Open("second");
  CountingPopup* third = Open("third");
  EXPECT_EQ(Stack(), (std::vector<QBBasePopup*>{first, second, third})) << "oldest first";

  ASSERT_TRUE(QBPopupManager::RemovePopup());
  EXPECT_EQ(third->closed, 1);
  EXPECT_EQ(second->closed + first->closed, 0);
  EXPECT_FALSE(third->gameObject()->activeSelf()) << "hidden at once";
  EXPECT_EQ(Stack(), (std::vector<QBBasePopup*>{first, second}));

  ASSERT_TRUE(QBPopupManager::RemovePopup());
  EXPECT_EQ(second->closed, 1);
  ASSERT_TRUE(QBPopupManager::RemovePopup());
  EXPECT_EQ(first->closed, 1);
  EXPECT_FALSE(QBPopupManager::RemovePopup());
}

// The Ref turns false once its object is destroyed, which a raw pointer could not show. The two
// waits bracket the delay: 0.4 s is too early, and 0.4 + 0.15 = 0.55 s is past it.
TEST_F(PopupStackTest, AClosedPopupIsDestroyedHalfASecondLater) {
  engine::Ref<CountingPopup> popup = Open("popup");
  ASSERT_TRUE(QBPopupManager::RemovePopup());
  AdvanceSeconds(0.4);
  EXPECT_TRUE(popup) << "still there before 0.5 s";
  AdvanceSeconds(0.15);
  EXPECT_FALSE(popup);
}

// How each way of closing leaves the touch ban of the scene behind.
struct BanCase {
  const char* name;
  int open;                 // popups opened
  std::vector<char> steps;  // 'b' back key (RemovePopup), 'o' own close button of the topmost
  bool banAfter;
  size_t leftOpen;
  // Makes GoogleTest print the row's name instead of the struct's raw bytes.
  friend void PrintTo(const BanCase& c, std::ostream* os) { *os << c.name; }
};

class TouchBanTest : public PopupStackTest, public ::testing::WithParamInterface<BanCase> {};

TEST_P(TouchBanTest, FollowsHowPopupsClose) {
  const BanCase& c = GetParam();
  QBBaseFramework::isTouchBen = false;
  for (int i = 0; i < c.open; ++i) Open("popup_" + std::to_string(i));
  EXPECT_EQ(QBBaseFramework::isTouchBen, c.open > 0) << "opening bans touches behind the popup";
  for (char step : c.steps) {
    if (step == 'b') {
      QBPopupManager::RemovePopup();
    } else {
      // Calling `back()` on an empty vector is undefined, so a row with too many 'o' steps must
      // stop here.
      ASSERT_FALSE(Stack().empty());
      Stack().back()->SendSignalClosePopup();
    }
  }
  EXPECT_EQ(QBBaseFramework::isTouchBen, c.banAfter);
  EXPECT_EQ(Stack().size(), c.leftOpen);
}

// The ban is a flag, not a count: with two popups open, one own close lifts it although a popup
// remains. In BackThenOwnClose, 'b' closes popup_1 and keeps the ban, then 'o' on popup_0 lifts it
// and leaves none open.
INSTANTIATE_TEST_SUITE_P(
    Popups, TouchBanTest,
    ::testing::Values(BanCase{"OneOpen", 1, {}, true, 1},
                      BanCase{"OwnCloseButtonLiftsTheBan", 1, {'o'}, false, 0},
                      // the scene load that the back key starts lifts it later
                      BanCase{"BackKeyKeepsTheBan", 1, {'b'}, true, 0},
                      BanCase{"OwnCloseOverAnotherPopupLiftsItToo", 2, {'o'}, false, 1},
                      BanCase{"BackThenOwnClose", 2, {'b', 'o'}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The close signal acts on the top of the stack, not on its sender.
TEST_F(PopupStackTest, OwnCloseButtonOfALowerPopupClosesTheTopmost) {
  CountingPopup* lower = Open("lower");
  CountingPopup* upper = Open("upper");
  lower->SendSignalClosePopup();
  EXPECT_EQ(upper->closed, 1);
  EXPECT_EQ(lower->closed, 0);
  EXPECT_EQ(Stack(), (std::vector<QBBasePopup*>{lower}));
}

TEST_F(PopupStackTest, PopupsGoneWithTheirSceneAreDroppedWithoutFailing) {
  engine::GameObject* keeper = engine::GameObject::Create("kept");
  engine::DontDestroyOnLoad(keeper);
  // Opened first, so the two scene popups lie above it and a back press must get past both once
  // they are gone.
  CountingPopup* survivor = keeper->AddComponent<CountingPopup>();
  Open("scene_popup_1");
  Open("scene_popup_2");
  engine::SceneManager::LoadScene("Other");
  StepFrames(2);

  EXPECT_EQ(Stack(), (std::vector<QBBasePopup*>{survivor})) << "only the kept popup is left";
  ASSERT_TRUE(QBPopupManager::RemovePopup()) << "the back key reaches the popup that is still there";
  EXPECT_EQ(survivor->closed, 1);
  EXPECT_FALSE(QBPopupManager::RemovePopup()) << "nothing left to close";
}

// A popup that vanished with its scene must not use up a back press.
TEST_F(PopupStackTest, OnlyGonePopupsMeanNothingToClose) {
  Open("scene_popup");
  engine::SceneManager::LoadScene("Other");
  StepFrames(2);
  EXPECT_FALSE(QBPopupManager::RemovePopup()) << "a back press then works as with no popup open";
}

TEST_F(PopupStackTest, APopupTemplateFromTheCommonFolderRegistersItselfWhenMade) {
  const std::filesystem::path assets = harness.dataDir() / "assets";
  std::filesystem::create_directories(assets / "_common/_ui/popup/prefabs");
  std::ofstream(assets / "_common/_ui/popup/prefabs/settingpopup.json")
      << R"({"name": "settingpopup", "components": [{"type": "QBBasePopup"}]})";
  engine::Resources::SetRoots({assets.string()});
  // The loader for template files and the component's type name must both be registered before the
  // template is loaded and made, or the JSON could not become a popup.
  engine::InstallDataLoaders();
  RegisterPopupComponents();

  auto templ = QBPopupManager::LoadPopup(PopupType::settingpopup);
  ASSERT_NE(templ, nullptr);
  EXPECT_TRUE(Stack().empty()) << "loading alone opens nothing";
  engine::GameObject* popup = engine::Instantiate(templ);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(Stack().size(), 1u);
  EXPECT_EQ(Stack().back()->gameObject(), popup);
  EXPECT_TRUE(QBBaseFramework::isTouchBen);

  engine::LogCapture log;
  // The expected path is all lower case although the enum value is not, and a missing template
  // gives a null result plus a log entry.
  EXPECT_EQ(QBPopupManager::LoadPopup(PopupType::campaignPopup), nullptr);
  EXPECT_TRUE(log.Contains("_common/_ui/popup/prefabs/campaignpopup")) << "the missing path is named";
  engine::Resources::Clear();
}

}  // namespace
}  // namespace Quorbel::Util
