/*
 * Checks how the app moves between scenes. A load request bans touches, puts up a loading screen,
 * waits for the background load and then switches, after which the ban and the screen are gone;
 * the back key and the link buttons end in such requests. The controller and its loading screen
 * outlive the scenes, while the loading state and the touch ban are static, so tests must let one
 * load finish before asking for the next. Results are read from the active scene, the log, the
 * fake dialogs and the music pool.
 */
#include "app/dev/qb_scene_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/dev/qb_base_framework.h"
#include "app/util/qb_base_popup.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_popup_manager.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/ui/canvas.h"
#include "tests/app/dev/scene_flow_fixture.h"

namespace Quorbel::Dev {
namespace {

using Util::QBListDataManager;
using Util::QBSoundManager;

class SceneControllerTest : public testing::SceneFlowTest {
 protected:
  void SetUp() override {
    SceneFlowTest::SetUp();
    // Opening the menu is itself logged as a load, so counts for MainScene start at 1 in every
    // test of this fixture.
    OpenScene("MainScene");
    ASSERT_NE(Controller(), nullptr);
    ASSERT_TRUE(Controller()->loadingObj) << "the loading screen is made when the controller is";
  }
  void TearDown() override {
    // The simulated load time is static and would slow down the loads of later tests.
    engine::SceneManager::SetSimulatedLoadSeconds(0);
    SceneFlowTest::TearDown();
  }

  // The loading screen may be missing altogether, so the reference is tested before the object is
  // asked.
  bool LoadingShown() { return Controller()->loadingObj && Controller()->loadingObj->activeSelf(); }

  /// Seconds from the call to the moment the loading screen went away.
  double LoadingScreenSeconds(const std::string& scene) {
    QBSceneController::LoadingScene(scene);
    // The screen has to be up as soon as the call returns, without a frame in between; the time is
    // counted from here.
    EXPECT_TRUE(LoadingShown());
    const double shown = Now();
    EXPECT_TRUE(RunUntil([&] { return !LoadingShown(); }));
    return Now() - shown;
  }

  /// Starts some music through the sound manager (the clip need not exist).
  static void StartMusic() { QBSoundManager::Instance()->PlayBGM("_common/sounds/bgm_main"); }
  // A music source stays in this pool while its music plays, so an empty pool means silence.
  static bool MusicPlays() { return !QBSoundManager::Instance()->audioBGMPool().empty(); }

  // Counts requests rather than finished loads, so a dropped request is told apart from one that
  // was started and overtaken.
  int LoadsRequested(const std::string& scene) { return log().Count("scene load requested: " + scene); }
};

struct LoadTime {
  const char* name;
  double loadSeconds;  // time the background phase takes to reach 90 %
  double shownSeconds;
};

class LoadingScreenTimeTest : public SceneControllerTest, public ::testing::WithParamInterface<LoadTime> {};

// A quick load is stretched to about a second more; a slow one goes on at once.
TEST_P(LoadingScreenTimeTest, TheLoadingScreenStaysAsLongAsTheRuleSays) {
  engine::SceneManager::SetSimulatedLoadSeconds(GetParam().loadSeconds);
  EXPECT_NEAR(LoadingScreenSeconds("Activity"), GetParam().shownSeconds, 0.05);
  EXPECT_EQ(ActiveScene(), "Activity");
}

INSTANTIATE_TEST_SUITE_P(Loads, LoadingScreenTimeTest,
                         ::testing::Values(LoadTime{"Instant", 0, 1.0}, LoadTime{"ReadyIn0_4s", 0.4, 1.4},
                                           LoadTime{"ReadyIn0_9s", 0.9, 1.9}, LoadTime{"ReadyIn1_2s", 1.2, 1.2},
                                           LoadTime{"ReadyIn3s", 3.0, 3.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneControllerTest, ALoadBansTouchesAndShowsTheLoadingScreenOnTheUICamera) {
  // Looked up before the load, because the canvas must use the camera of the scene being left.
  engine::GameObject* uiCamera = engine::GameObject::Find("UICamera");
  engine::SceneManager::SetSimulatedLoadSeconds(0.5);
  QBSceneController::LoadingScene("Activity");

  EXPECT_TRUE(QBSceneController::isLoading());
  EXPECT_TRUE(QBBaseFramework::isTouchBen);
  auto* canvas = Controller()->loadingObj->GetComponent<engine::ui::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->worldCamera.get(), uiCamera->GetComponent<engine::Camera>());

  StepFrames(30);
  EXPECT_EQ(ActiveScene(), "MainScene") << "the old scene stays while the new one loads";
  EXPECT_TRUE(LoadingShown());

  ASSERT_TRUE(RunUntil([] { return !QBSceneController::isLoading(); }));
  // The loading flag and the ban fall together; the new scene and the hidden screen are checked
  // one frame later.
  EXPECT_FALSE(QBBaseFramework::isTouchBen);
  StepFrames(1);
  EXPECT_EQ(ActiveScene(), "Activity");
  EXPECT_FALSE(LoadingShown());
  // Being a child of the controller, which survives the switch, keeps the screen alive too.
  EXPECT_EQ(Controller()->loadingObj->transform()->parent(), Controller()->transform())
      << "the same loading screen is kept for the next load";
}

// Writes down, in each frame's drawing phase, which scene is drawn and whether
// the loading screen covers it.
class DrawProbe : public engine::System {
 public:
  // The pointer is not owned. It stays valid through the switch because the controller is not
  // destroyed with its scene.
  explicit DrawProbe(QBSceneController* controller) : controller_(controller) {}
  // Sampling while drawing catches what a player would see. A check between frames could miss a
  // single frame in which the screen is already hidden and the old scene still drawn.
  void Render() override {
    frames.push_back({engine::SceneManager::GetActiveScene().name,
                      controller_->loadingObj && controller_->loadingObj->activeSelf()});
  }
  struct Frame {
    std::string scene;
    bool covered;
  };
  std::vector<Frame> frames;

 private:
  QBSceneController* controller_;
};

TEST_F(SceneControllerTest, TheOldSceneIsNeverDrawnUncoveredDuringTheSwitch) {
  DrawProbe probe(Controller());
  // The engine is given a pointer to a local object, so the probe has to be removed before the
  // test returns.
  engine().AddSystem(&probe);
  QBSceneController::LoadingScene("Activity");
  ASSERT_TRUE(RunUntil([this] { return ActiveScene() == "Activity"; }));
  StepFrames(2);
  engine().RemoveSystem(&probe);

  // Even an instant load keeps the screen up for about a second. This makes sure those frames were
  // recorded, as the loop below would pass on an empty list.
  ASSERT_GT(probe.frames.size(), 60u);
  for (size_t i = 0; i < probe.frames.size(); ++i) {
    // Only the old scene has to be covered; frames of the new one may be either.
    if (probe.frames[i].scene == "MainScene") {
      EXPECT_TRUE(probe.frames[i].covered) << "frame " << i;
    }
  }
  EXPECT_EQ(probe.frames.back().scene, "Activity");
  EXPECT_FALSE(probe.frames.back().covered);
}

TEST_F(SceneControllerTest, ASecondRequestDuringALoadIsDropped) {
  QBSceneController::LoadingScene("Activity");
  QBSceneController::LoadingScene("VideoZone");
  // Enough frames for the first load to finish and for a second one to show itself, had it been
  // queued instead of dropped.
  StepFrames(120);
  EXPECT_EQ(ActiveScene(), "Activity");
  EXPECT_EQ(LoadsRequested("VideoZone"), 0);
}

TEST_F(SceneControllerTest, ASceneWithoutUICameraLoadsWithoutTheLoadingScreen) {
  OpenScene("Bare");
  // The loading screen is drawn through the UI camera. Without one it stays hidden, but the load
  // goes ahead.
  QBSceneController::LoadingScene("Activity");
  EXPECT_TRUE(QBSceneController::isLoading());
  EXPECT_FALSE(LoadingShown());
  ASSERT_TRUE(RunUntil([this] { return ActiveScene() == "Activity"; }));
}

TEST_F(SceneControllerTest, AMissingSceneEndsTheLoadAndLiftsTheBan) {
  QBSceneController::LoadingScene("NoSuchScene");
  // If the loading flag stayed up after the failure, every later request would be dropped as a
  // second one.
  ASSERT_TRUE(RunUntil([] { return !QBSceneController::isLoading(); }, 3));
  EXPECT_FALSE(QBBaseFramework::isTouchBen);
  EXPECT_FALSE(LoadingShown());
  EXPECT_EQ(ActiveScene(), "MainScene");
  QBSceneController::LoadingScene("Activity");
  EXPECT_TRUE(RunUntil([this] { return ActiveScene() == "Activity"; })) << "the controller still loads";
}

TEST_F(SceneControllerTest, OpeningAGameNamesItAndStopsTheMusic) {
  StartMusic();
  QBSceneController::LoadingGameScene("cardflip");
  // The names and the music are checked before a frame is stepped, so the call itself must have
  // changed them and not the load.
  EXPECT_EQ(QBListDataManager::activityName, "games");
  EXPECT_EQ(QBListDataManager::contentsName, "cardflip");
  EXPECT_FALSE(MusicPlays());
  EXPECT_TRUE(RunUntil([this] { return ActiveScene() == "Activity"; }));
}

TEST_F(SceneControllerTest, OpeningAVideoNamesItKeepsItsIndexAndStopsTheMusic) {
  QBListDataManager::contentsName = "bread";
  StartMusic();
  QBSceneController::LoadingVideoScene(3);
  EXPECT_EQ(QBListDataManager::activityName, "video");
  // A video is chosen by its index, where a game is chosen by its contents name.
  EXPECT_EQ(QBListDataManager::nContentsIndex(), 3);
  EXPECT_FALSE(MusicPlays());
  EXPECT_TRUE(RunUntil([this] { return ActiveScene() == "VideoScene"; }));
}

TEST_F(SceneControllerTest, OpeningTheMenuKeepsTheMusicAndTheVideoZoneStopsIt) {
  QBListDataManager::activityName = "games";
  StartMusic();
  QBSceneController::LoadingMainScene();
  EXPECT_EQ(QBListDataManager::activityName, "mainscene");
  EXPECT_TRUE(MusicPlays());
  // The next request would be dropped if the first load were still running.
  ASSERT_TRUE(RunUntil([] { return !QBSceneController::isLoading(); }));

  QBSceneController::LoadingVideoZoneScene();
  EXPECT_EQ(QBListDataManager::activityName, "mainscene") << "the video zone leaves the activity name";
  EXPECT_FALSE(MusicPlays());
}

struct BackCase {
  const char* from;
  const char* to;
  bool soundsKept;
};

class BackKeyTest : public SceneControllerTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackKeyTest, TheBackKeyGoesOneLevelUp) {
  OpenScene(GetParam().from);
  // Started after the scene is open, so only the back key can stop it.
  StartMusic();
  harness.PressBack();
  EXPECT_TRUE(QBSceneController::isLoading());
  EXPECT_EQ(MusicPlays(), GetParam().soundsKept);
  ASSERT_TRUE(RunUntil([this] { return ActiveScene() == GetParam().to; }));
  // The "press again" message belongs to the menu; every other scene is left at the first press.
  EXPECT_TRUE(fakes.dialogs->toasts().empty());
}

// The scene being left decides about the music, not the target: three of these lead to MainScene,
// but only MoreAppsScene keeps it playing.
INSTANTIATE_TEST_SUITE_P(Scenes, BackKeyTest,
                         ::testing::Values(BackCase{"VideoScene", "VideoZone", false},
                                           BackCase{"VideoZone", "MainScene", false},
                                           BackCase{"Activity", "MainScene", false},
                                           BackCase{"MoreAppsScene", "MainScene", true}),
                         [](const auto& info) { return std::string(info.param.from); });

struct ExitCase {
  const char* name;
  double gap;  // seconds between the two presses
  bool quits;
  size_t toasts;
};

class ExitConfirmationTest : public SceneControllerTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitConfirmationTest, OnTheMenuASecondPressWithinTwoSecondsQuits) {
  harness.PressBack();
  // One more frame after the press, then the message must be up and the app still running.
  StepFrames(1);
  ASSERT_EQ(fakes.dialogs->toasts().size(), 1u);
  EXPECT_EQ(fakes.dialogs->toasts()[0].text, "Press back again to leave");
  EXPECT_FALSE(fakes.dialogs->toasts()[0].longDuration);
  EXPECT_FALSE(engine::Application::IsQuitting());

  AdvanceSeconds(GetParam().gap);
  harness.PressBack();
  StepFrames(2);
  EXPECT_EQ(engine::Application::IsQuitting(), GetParam().quits);
  EXPECT_EQ(log().Contains("앱 종료"), GetParam().quits);
  EXPECT_EQ(fakes.dialogs->toasts().size(), GetParam().toasts);
  EXPECT_EQ(LoadsRequested("MainScene"), 1) << "the menu is not reloaded";
}

// The gaps 1.9 and 2.1 stand on either side of the two-second limit. A press that comes too late
// counts as a new first press, so it shows a second toast instead of quitting.
INSTANTIATE_TEST_SUITE_P(Gaps, ExitConfirmationTest,
                         ::testing::Values(ExitCase{"Within1s", 1.0, true, 1}, ExitCase{"Within1_9s", 1.9, true, 1},
                                           ExitCase{"After2_1s", 2.1, false, 2}, ExitCase{"After3s", 3.0, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneControllerTest, BackDuringALoadDoesNothing) {
  engine::SceneManager::SetSimulatedLoadSeconds(3);
  QBSceneController::LoadingGameScene("bread");
  // One second into a three-second load, the key press falls in the middle of it.
  AdvanceSeconds(1);
  harness.PressBack();
  ASSERT_TRUE(RunUntil([this] { return ActiveScene() == "Activity"; }));
  // Leaves time for a remembered key press to start a load of its own, which the count below would
  // show.
  AdvanceSeconds(3);
  EXPECT_EQ(ActiveScene(), "Activity");
  EXPECT_EQ(LoadsRequested("MainScene"), 1) << "only the first opening of the menu";
  EXPECT_TRUE(fakes.dialogs->toasts().empty());
}

TEST_F(SceneControllerTest, BackWithAPopupClosesItAndStillGoesBack) {
  OpenScene("Activity");
  engine::GameObject* popup = engine::GameObject::Create("popup");
  popup->AddComponent<Util::QBBasePopup>();
  // The popup has put itself on the manager's list, which is where the back key finds it.
  ASSERT_EQ(Util::QBPopupManager::Popups().size(), 1u);

  harness.PressBack();
  // A single press does both: it closes the popup in its own frame and starts the way back.
  EXPECT_TRUE(Util::QBPopupManager::Popups().empty());
  EXPECT_FALSE(popup->activeSelf());
  EXPECT_TRUE(RunUntil([this] { return ActiveScene() == "MainScene"; }));
}

TEST_F(SceneControllerTest, BackWithAPopupOnTheMenuReloadsTheMenuWithoutAsking) {
  engine::GameObject::Create("popup")->AddComponent<Util::QBBasePopup>();
  harness.PressBack();
  ASSERT_TRUE(RunUntil([] { return !QBSceneController::isLoading(); }));
  StepFrames(1);
  // One request comes from the set-up and one from this press. With a popup open, the menu is
  // loaded again in place of the exit question.
  EXPECT_EQ(LoadsRequested("MainScene"), 2);
  EXPECT_TRUE(fakes.dialogs->toasts().empty());
  EXPECT_FALSE(QBBaseFramework::isTouchBen) << "the load lifts the popup's ban";
}

TEST_F(SceneControllerTest, BackIsIgnoredWhileADialogIsUp) {
  OpenScene("Activity");
  engine::Platform::Dialogs().ShowAlert("title", "message", {"ok"}, nullptr);
  harness.PressBack();
  // Several frames pass, so a press that was merely delayed by the dialog would show as well.
  StepFrames(5);
  EXPECT_FALSE(QBSceneController::isLoading());
  EXPECT_EQ(ActiveScene(), "Activity");

  ASSERT_TRUE(fakes.dialogs->Press(0));
  // One frame passes between the dialog's closing and the next press.
  StepFrames(1);
  harness.PressBack();
  EXPECT_TRUE(QBSceneController::isLoading()) << "once the dialog is gone the key works again";
}

TEST_F(SceneControllerTest, UnusedResourcesAreReleasedEveryThreeSeconds) {
  WriteAsset("kept.json", R"({"name": "kept"})");
  WriteAsset("dropped.json", R"({"name": "dropped"})");
  // Waiting a little over one interval guarantees a release, so the count taken below is not
  // disturbed by leftovers.
  AdvanceSeconds(QBSceneController::fReleasResTimeRate + 0.1);  // what the set-up loaded is gone
  std::shared_ptr<engine::Template> kept = engine::Resources::Load<engine::Template>("kept");
  ASSERT_TRUE(kept);
  // The returned pointer is dropped at the end of the statement, leaving the cache as the
  // template's only holder.
  ASSERT_TRUE(engine::Resources::Load<engine::Template>("dropped"));
  const size_t cached = engine::Resources::CachedCount();

  AdvanceSeconds(QBSceneController::fReleasResTimeRate + 0.1);
  // One entry fewer: "dropped" went, while "kept" stayed because the test still holds it.
  EXPECT_EQ(engine::Resources::CachedCount(), cached - 1);
  // Comparing pointers shows that the same object came back and was not read again from disk.
  EXPECT_EQ(engine::Resources::Load<engine::Template>("kept"), kept) << "a held resource stays cached";
}

TEST_F(SceneControllerTest, EveryControllerOfAScenePullsTheSceneControllerIn) {
  // A scene whose only component is an activity controller still answers the back key.
  engine::DestroyImmediate(Controller()->gameObject());
  engine::SceneManager::RegisterScene("Plain", [] {
    BuildCameras(true);
    engine::GameObject::Create("controller")->AddComponent<TideletBaseFramework>();
  });
  OpenScene("Plain");
  // The set-up's controller was destroyed first because it outlives scene changes and would have
  // answered the key itself.
  harness.PressBack();
  EXPECT_TRUE(QBSceneController::isLoading());
}

TEST_F(SceneControllerTest, AControllerGoneMidLoadLeavesTheNextOneFreeToLoad) {
  engine::SceneManager::SetSimulatedLoadSeconds(3);
  QBSceneController::LoadingScene("VideoZone");
  StepFrames(10);
  engine::DestroyImmediate(Controller()->gameObject());
  // The loading flag and the ban are static, so they must be undone when the controller goes;
  // otherwise touches would stay banned and each new request would be dropped.
  EXPECT_FALSE(QBSceneController::isLoading());
  EXPECT_FALSE(QBBaseFramework::isTouchBen);
  engine::SceneManager::SetSimulatedLoadSeconds(0);
  // No line here creates a controller, yet the request has to be accepted.
  QBSceneController::LoadingScene("Activity");
  EXPECT_TRUE(QBSceneController::isLoading());
}

// ---- QBSceneLinkButton ------------------------------------------------------

struct LinkCase {
  // contents matters to the game action and index to the video action; the others leave them empty
  // and 0.
  const char* action;
  const char* contents;
  int index;
  const char* scene;
};

// Built on the scene flow fixture directly, so the menu is not opened beforehand and each test
// chooses its own starting scene.
class SceneLinkTest : public testing::SceneFlowTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SceneLinkTest, AClickOpensTheSceneOfItsAction) {
  const LinkCase& c = GetParam();
  // The action and contents are pasted in as quoted strings and the index as a bare number, so the
  // values must not contain quotes.
  WriteAsset("links/link.json", std::string(R"({"name": "Canvas", "rect": {},
      "components": [{"type": "Canvas"}],
      "children": [{"name": "link", "rect": {"sizeDelta": [200, 200]},
                    "components": [{"type": "Image"}, {"type": "Button"},
                                   {"type": "QBSceneLinkButton", "action": ")") +
                                   c.action + R"(", "contents": ")" + c.contents + R"(", "index": )" +
                                   std::to_string(c.index) + "}]}]}");
  // No case leads to MoreAppsScene, so every one has to cause a real change of scene.
  OpenScene("MoreAppsScene");
  ASSERT_NE(engine::Instantiate(engine::Resources::Load<engine::Template>("links/link")), nullptr);
  // The tap goes through the UI to the button, so the link component is tested through a click and
  // not by a direct call.
  TapUI(engine::GameObject::Find("link"));
  ASSERT_TRUE(RunUntil([&] { return ActiveScene() == c.scene; }));
  if (std::string(c.action) == "game") {
    EXPECT_EQ(Util::QBListDataManager::contentsName, c.contents);
  }
}

// "back" arrives at MainScene because that is one level up from MoreAppsScene, the same way the
// back key goes.
INSTANTIATE_TEST_SUITE_P(Actions, SceneLinkTest,
                         ::testing::Values(LinkCase{"game", "running", 0, "Activity"},
                                           LinkCase{"videozone", "", 0, "VideoZone"},
                                           LinkCase{"video", "", 2, "VideoScene"},
                                           LinkCase{"main", "", 0, "MainScene"},
                                           LinkCase{"back", "", 0, "MainScene"}),
                         [](const auto& info) { return std::string(info.param.action); });

}  // namespace
}  // namespace Quorbel::Dev
