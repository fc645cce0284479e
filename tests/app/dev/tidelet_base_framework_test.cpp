/*
 * Checks how an activity runs from its start step through loading, first logic, logic and ending,
 * and how the common ending view is shown and hidden. The fixture writes a small asset folder and
 * sets the activity and content names to match it. Tests then put the framework on an object and
 * step frames against the engine's clock or call ShowEnding directly. A recording subclass
 * overrides the phases to note their order and times, which are compared with an exact list.
 * Assets changed after SetUp need a refresh of the resources before they are used.
 */
#include "app/dev/tidelet_base_framework.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_sound_manager.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/render/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "tests/support/engine_harness.h"
#include "tests/support/wav_file.h"

namespace Quorbel::Dev {
namespace {

namespace fs = std::filesystem;
using Util::QBListDataManager;
using Util::QBSoundManager;

using engine::testing::WriteWav;

// The bread content's music and the common ending (a camera canvas) and its
// sound, in a temporary asset folder.
class LifeCycleTest : public engine::testing::EngineTest {
 protected:
  fs::path assets;

  void SetUp() override {
    assets = harness.dataDir() / "assets";
    WriteWav(assets / "_common/sounds/ending.wav", 2.0);
    // The folders follow activityName and contentsName set below (games, bread); the two must
    // agree for the music to be found.
    WriteWav(assets / "gamescenes/games/bread/sounds/bgm.wav", 1.0);
    Write("_common/prefabs/ending.json", R"({"name": "ending", "rect": {},
        "components": [{"type": "Canvas", "renderMode": "ScreenSpaceCamera"}],
        "children": [{"name": "panel", "rect": {}}]})");
    engine::InstallDataLoaders();
    engine::RegisterAudioComponents();
    engine::ui::RegisterUIComponents();
    TideletBaseFramework::RegisterComponent();
    engine::AudioSystem::Install(engine(), true);
    engine::Resources::SetRoots({assets.string()});
    QBListDataManager::activityName = "games";
    QBListDataManager::contentsName = "bread";
  }
  void TearDown() override { engine::Resources::Clear(); }

  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((assets / relative).parent_path());
    std::ofstream(assets / relative) << text;
  }
  // Effects of the ending sound now playing.
  static int EndingSoundsPlaying() {
    // Counts sources still playing, so a finished sound drops out. The test clip lasts two
    // seconds, so the count tells how often the sound was started only while less time than that
    // has passed.
    int n = 0;
    for (auto* s : QBSoundManager::Instance()->gameObject()->GetComponents<engine::AudioSource>())
      if (s->isPlaying() && s->clip() && s->clip()->name() == "ending") ++n;
    return n;
  }
  // Runs frames until `seconds` after `start` (the engine's scaled time).
  void AdvanceTo(double start, double seconds) {
    while (engine::Time::timeAsDouble() < start + seconds) StepFrames(1);
  }
};

TEST_F(LifeCycleTest, BasePhasesShowTheEndingAfterThreeSecondsForThreeSeconds) {
  auto* framework = engine::GameObject::Create("Activity")->AddComponent<TideletBaseFramework>();
  StepFrames(1);  // the start step begins the play-through
  const double start = engine::Time::timeAsDouble();

  struct Checkpoint {
    double seconds;
    bool shown;
  };
  // The view comes at 3 s and goes at 6 s. The checks around those moments sit 0.05 s to either
  // side, since AdvanceTo stops at the first frame on or past the time and may overshoot by part
  // of a frame.
  for (Checkpoint c : {Checkpoint{2.95, false}, Checkpoint{3.05, true}, Checkpoint{5.95, true},
                       Checkpoint{6.05, false}, Checkpoint{8.0, false}}) {
    AdvanceTo(start, c.seconds);
    EXPECT_EQ(engine::GameObject::Find("ending") != nullptr, c.shown) << "at " << c.seconds << " s";
    EXPECT_EQ(static_cast<bool>(framework->endingObj), c.shown) << "at " << c.seconds << " s";
  }
  EXPECT_EQ(framework->RunningRoutineCount(), 0) << "the life cycle is over";
}

// Writes down the phases with their times since the play-through began.
class PhasedFramework : public TideletBaseFramework {
 public:
  std::vector<std::string> steps;
  // Negative until the first note, which sets the zero of the clock.
  double start = -1;

  void LoadResoures(int index) override { Note("LoadResoures " + std::to_string(index)); }
  void InitGame() override {
    Note("InitGame");
    TideletBaseFramework::InitGame();
  }
  engine::Routine CorGameFirstLogic() override {
    Note("first");
    co_await engine::Seconds(1.0f);
  }
  engine::Routine CorGameLogic() override {
    Note("logic");
    co_await engine::Seconds(2.0f);
    Note("logic over");
  }
  engine::Routine CorGameEnding() override {
    // Tells whether the view is still up when this phase runs; the expected list has the plain
    // form, so it must be gone by then.
    Note(endingObj ? "ending with the view" : "ending");
    co_return;
  }

 private:
  void Note(const std::string& what) {
    if (start < 0) start = engine::Time::timeAsDouble();
    const double at = engine::Time::timeAsDouble() - start;
    // Rounds to a tenth and keeps three characters: 2.98 becomes 30 / 10.0, then 3.000000, then
    // 3.0. That form fits times below ten seconds; the last one expected is 9.0.
    steps.push_back(what + " @" + std::to_string(static_cast<int>(at * 10 + 0.5) / 10.0).substr(0, 3));
  }
};

TEST_F(LifeCycleTest, TheStartStepLoadsTheVariantPlaysTheMusicAndRunsThePhasesInOrder) {
  auto* framework = engine::GameObject::Create("Activity")->AddComponent<PhasedFramework>();
  // Set after the component is created and before the first frame, whose start step passes it to
  // LoadResoures.
  TideletBaseFramework::nSceneIndex = 2;  // an activity's own creation step may set it
  StepFrames(1);
  EXPECT_EQ(QBSoundManager::Instance()->GetNameBGM(), "bgm");

  const double start = framework->start;
  AdvanceTo(start, 6.05);
  EXPECT_NE(engine::GameObject::Find("ending"), nullptr) << "3 s after the logic ended";
  AdvanceTo(start, 9.1);
  // The first logic runs from 0 to 1 s and the logic from 1 to 3 s. A wait of three seconds brings
  // the view at 6 s, and three seconds of showing end at 9 s, when the ending phase runs.
  EXPECT_EQ(framework->steps, (std::vector<std::string>{"LoadResoures 2 @0.0", "InitGame @0.0", "first @0.0",
                                                         "logic @1.0", "logic over @3.0", "ending @9.0"}));
}

TEST_F(LifeCycleTest, ShowingTwiceReusesTheViewAndPlaysTheSoundOnce) {
  auto* framework = engine::GameObject::Create("Activity")->AddComponent<TideletBaseFramework>();
  framework->ShowEnding(true);
  engine::GameObject* first = framework->endingObj.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->transform()->parent(), nullptr) << "a top-level object";
  EXPECT_EQ(EndingSoundsPlaying(), 1);

  // Hidden without telling the framework: endingObj still points to it, so the next show switches
  // the same object on again and starts no second sound.
  first->SetActive(false);
  framework->ShowEnding(true);
  EXPECT_EQ(framework->endingObj.get(), first);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(EndingSoundsPlaying(), 1);

  framework->ShowEnding(false);
  EXPECT_FALSE(framework->endingObj);
  EXPECT_FALSE(first->activeSelf());
  framework->ShowEnding(true);
  EXPECT_NE(framework->endingObj.get(), first) << "a hidden view is not shown again";
  // No frame has run in this test, so the first sound still counts as playing beside the second.
  EXPECT_EQ(EndingSoundsPlaying(), 2);
}

TEST_F(LifeCycleTest, TheEndingCanvasIsDrawnByTheUICamera) {
  engine::GameObject* uiCamera = engine::GameObject::Create("UICamera");
  auto* camera = uiCamera->AddComponent<engine::Camera>();
  auto* framework = engine::GameObject::Create("Activity")->AddComponent<TideletBaseFramework>();
  framework->ShowEnding(true);
  ASSERT_TRUE(framework->endingObj);
  auto* canvas = framework->endingObj->GetComponent<engine::ui::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->worldCamera.get(), camera);
}

TEST_F(LifeCycleTest, WithoutAUICameraTheViewIsStillShownAndTheGapLogged) {
  auto* framework = engine::GameObject::Create("Activity")->AddComponent<TideletBaseFramework>();
  framework->ShowEnding(true);
  ASSERT_TRUE(framework->endingObj);
  EXPECT_EQ(framework->endingObj->GetComponent<engine::ui::Canvas>()->worldCamera.get(), nullptr);
  EXPECT_TRUE(log().Contains("no camera on an object named UICamera"));
}

TEST_F(LifeCycleTest, AMissingEndingTemplateShowsNothingAndNamesThePath) {
  fs::remove(assets / "_common/prefabs/ending.json");
  engine::Resources::Refresh();
  auto* framework = engine::GameObject::Create("Activity")->AddComponent<TideletBaseFramework>();
  framework->ShowEnding(true);
  EXPECT_FALSE(framework->endingObj);
  EXPECT_TRUE(log().Contains("_common/prefabs/ending"));
  framework->ShowEnding(false);  // nothing to hide
}

// The count written in the template's JSON must reach the component's field when the object is
// instantiated. The file is new since SetUp, hence the refresh before it is loaded.
TEST_F(LifeCycleTest, TheActivityTemplateSetsTheVariantCount) {
  Write("activity.json", R"({"name": "activity",
      "components": [{"type": "TideletBaseFramework", "nIncludeContentsCount": 5}]})");
  engine::Resources::Refresh();
  engine::GameObject* activity = engine::Instantiate(engine::Resources::Load<engine::Template>("activity"));
  ASSERT_NE(activity, nullptr);
  EXPECT_EQ(activity->GetComponent<TideletBaseFramework>()->IncludeContentsCount(), 5);
}

}  // namespace
}  // namespace Quorbel::Dev
