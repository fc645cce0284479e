// Ambient animations on a screen left alone: the idle clock, winding down after 20 s untouched
// while game animations play on, full speed again in the frame that reads a touch or the back
// key, a new scene starting the clock afresh, and a recorded session replaying the same frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/particle_emitter.h"
#include "engine/anim/tween.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/idle_clock.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/script_player.h"
#include "engine/input/session_recorder.h"
#include "tests/engine/anim/anim_fixture.h"

namespace engine::testing {
namespace {

constexpr int kFps = 60;
// x goes 0 -> 1000 over 1000 s, looping (no wrap within a test): a frame at full speed moves it 1/60.
std::shared_ptr<AnimatorController> Drift() {
  return AnimatorController::FromJson(R"({"defaultState": "drift", "states": [
    {"name": "drift", "clip": {"length": 1000, "loop": true,
      "curves": [{"path": "", "property": "localPosition.x", "keys": [[0, 0], [1000, 1000]]}]}}]})",
                                      "drift.controller.json");
}

class AmbientTest : public AnimTest {
 protected:
  Animator* decoration = nullptr;  // ambient
  Animator* player = nullptr;      // the game's: never slowed
  void SetUp() override {
    AnimTest::SetUp();
    decoration = Animated("sun", Drift());
    decoration->ambient = true;
    player = Animated("player", Drift());
  }
  static float X(const Animator* a) { return a->transform()->localPosition().x; }
  // How far the animator moved in the next frame, in frames of full speed.
  float NextFrameSpeed(Animator* a, const std::function<void()>& input = {}) {
    const float before = X(a);
    if (input) input();
    StepFrames(1);
    return (X(a) - before) * kFps;
  }
  IdleClock& idle() { return engine().idle(); }
};

TEST_F(AmbientTest, WindsDownAfterTwentySecondsUntouchedWhileTheGameAnimatesOn) {
  Tween ambientTween = Tween::LocalMoveY(decoration->transform(), 100, 100).SetAmbient();
  Tween gameTween = Tween::LocalMoveY(player->transform(), 100, 100);
  StepFrames(20 * kFps - 1);
  EXPECT_NEAR(idle().idleSeconds(), 20 - 1.0 / kFps, 1e-9);
  EXPECT_NEAR(NextFrameSpeed(decoration), 1, 1e-3) << "full speed up to 20 s";
  StepFrames(kFps / 2 - 1);
  EXPECT_NEAR(NextFrameSpeed(decoration), 0.5f, 0.02f) << "half way down at 20.5 s";
  StepFrames(kFps / 2);
  EXPECT_TRUE(idle().ambientPaused());
  const Vector3 still = decoration->transform()->localPosition();
  const float gameX = X(player);
  const float gameY = player->transform()->localPosition().y;
  StepFrames(5 * kFps);
  EXPECT_EQ(decoration->transform()->localPosition(), still) << "paused: nothing written, nothing to draw";
  EXPECT_TRUE(ambientTween.IsActive());
  EXPECT_NEAR(X(player) - gameX, 5, 1e-3) << "game animations keep their time";
  EXPECT_NEAR(player->transform()->localPosition().y - gameY, 5, 1e-3);
  EXPECT_TRUE(gameTween.IsPlaying());
}

TEST_F(AmbientTest, AnAmbientParticleEffectFreezesWhereItIs) {
  auto* sparkle = GameObject::Create("sparkle")->AddComponent<ParticleEmitter>();
  sparkle->ambient = true;
  sparkle->randomSeed = 3;
  sparkle->rateOverTime = 20;
  sparkle->startLifetime = 30;
  StepFrames(22 * kFps);
  ASSERT_GT(sparkle->particleCount(), 0);
  const Vector3 first = sparkle->particles().front().position;
  const int count = sparkle->particleCount();
  StepFrames(kFps);
  EXPECT_EQ(sparkle->particleCount(), count);
  EXPECT_EQ(sparkle->particles().front().position, first);
  harness.Tap(10, 10);
  EXPECT_NE(sparkle->particles().front().position, first);
}

// An input after so many seconds untouched; the frame that reads it moves at full speed, and the
// slowing starts again 20 s after it.
struct WakeCase {
  const char* name;
  double untouchedSeconds;
  enum { Finger, Back, MouseButton } kind;
};

class AmbientWakeTest : public AmbientTest, public ::testing::WithParamInterface<WakeCase> {
 protected:
  void Send(bool down) {
    switch (GetParam().kind) {
      case WakeCase::Finger: Input::QueuePointer(down ? PointerPhase::Down : PointerPhase::Up, 0, {40, 40}, false); break;
      case WakeCase::Back: Input::QueueBack(down); break;
      case WakeCase::MouseButton: Input::QueuePointer(down ? PointerPhase::Down : PointerPhase::Up, 0, {40, 40}, true); break;
    }
  }
};

TEST_P(AmbientWakeTest, FullSpeedInTheFrameThatReadsIt) {
  StepFrames(static_cast<int>(GetParam().untouchedSeconds * kFps) - 1);
  EXPECT_NEAR(NextFrameSpeed(decoration, [&] { Send(true); }), 1, 1e-3);
  EXPECT_EQ(idle().idleSeconds(), 0);
  EXPECT_NEAR(NextFrameSpeed(decoration, [&] { Send(false); }), 1, 1e-3);
  // 20 s after the release, not after the start.
  StepFrames(20 * kFps - 1);
  EXPECT_NEAR(NextFrameSpeed(decoration), 1, 1e-3);
  StepFrames(kFps);
  EXPECT_TRUE(idle().ambientPaused());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AmbientWakeTest,
    ::testing::Values(WakeCase{"TouchBeforeTwentySeconds", 5, WakeCase::Finger},
                      WakeCase{"TouchAtExactlyTwentySeconds", 20, WakeCase::Finger},
                      WakeCase{"TouchWhileSlowing", 20.5, WakeCase::Finger},
                      WakeCase{"TouchWhenPaused", 40, WakeCase::Finger},
                      WakeCase{"BackKeyWhenPaused", 40, WakeCase::Back},
                      WakeCase{"MouseClickWhenPaused", 40, WakeCase::MouseButton}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AmbientTest, AFingerRestingOnTheScreenKeepsItAwakeAHoveringMouseDoesNot) {
  harness.Press(40, 40);
  StepFrames(30 * kFps);
  EXPECT_FALSE(idle().ambientPaused()) << "a held finger is a child at the app";
  harness.Release();
  for (int i = 0; i < 22 * kFps; ++i) {
    Input::QueuePointer(PointerPhase::Move, 0, {static_cast<float>(i % 300), 50}, true);
    StepFrames(1);
  }
  EXPECT_TRUE(idle().ambientPaused()) << "hovering is not recorded, so it must not wake what a replay pauses";
}

TEST_F(AmbientTest, ANewSceneStartsTheClockAfresh) {
  SceneManager::RegisterScene("Next", [] {});
  StepFrames(25 * kFps);
  ASSERT_TRUE(idle().ambientPaused());
  SceneManager::LoadScene("Next");
  StepFrames(1);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Next");
  EXPECT_LT(idle().idleSeconds(), 1.0 / kFps + 1e-9);
  EXPECT_FALSE(idle().ambientPaused());
}

// A session recorded live (with what a recording leaves out: hovering, a lost focus) and its
// replay from the recorded script wind the decoration down on the same frames.
class AmbientReplayTest : public ::testing::Test {
 protected:
  struct Run {
    std::unique_ptr<Engine> engine;
    Animator* decoration = nullptr;
    std::vector<float> frames;  // the decoration's x after each frame
  };
  static constexpr int kFrames = 50 * kFps;

  static void Boot(Run& run, std::unique_ptr<System> feeder) {
    ClassState::ResetAll();
    Application::SetHeadless(true);
    run.engine = std::make_unique<Engine>();
    run.engine->Own(std::move(feeder));  // before the input phase takes the queue, as the runtime has it
    Input::Install(*run.engine);
    Animation::Install(*run.engine);
    auto* o = GameObject::Create("loading_mascot");
    run.decoration = o->AddComponent<Animator>();
    run.decoration->SetController(Drift());
    run.decoration->ambient = true;
  }
  static void Step(Run& run) {
    run.engine->StepFrame();
    run.frames.push_back(run.decoration->transform()->localPosition().x);
  }
  void TearDown() override { ClassState::ResetAll(); }
};

TEST_F(AmbientReplayTest, AReplayGivesTheSameFrames) {
  const auto file = std::filesystem::temp_directory_path() / ("tidelet-ambient-" + std::to_string(::getpid()) + ".script");
  Run live;
  auto recorder = std::make_unique<SessionRecorder>(file.string());
  SessionRecorder* rec = recorder.get();
  Boot(live, std::move(recorder));
  for (int f = 0; f < kFrames; ++f) {
    if (f == 25 * kFps) Input::QueuePointer(PointerPhase::Down, 0, {300, 200}, false);
    if (f == 25 * kFps + 3) Input::QueuePointer(PointerPhase::Up, 0, {300, 200}, false);
    if (f == 47 * kFps) Input::QueueBack(true);
    if (f == 47 * kFps + 1) Input::QueueBack(false);
    if (f > 30 * kFps && f % 7 == 0) Input::QueuePointer(PointerPhase::Move, 0, {static_cast<float>(f % 500), 9}, true);
    if (f == 44 * kFps) Input::QueueCancelAll();
    Step(live);
  }
  const std::string script = rec->Text();
  live.engine.reset();

  std::vector<ScriptCommand> commands;
  std::string error;
  ASSERT_TRUE(ScriptPlayer::Parse(script, commands, error)) << error << "\n" << script;
  Run replay;
  Boot(replay, std::make_unique<ScriptPlayer>(std::move(commands)));
  for (int f = 0; f < kFrames; ++f) Step(replay);
  replay.engine.reset();
  std::filesystem::remove(file);

  ASSERT_EQ(live.frames.size(), replay.frames.size());
  for (size_t f = 0; f < live.frames.size(); ++f) ASSERT_EQ(live.frames[f], replay.frames[f]) << "frame " << f << "\n" << script;
  // And the session did wind down and wake: still between 21 s and the touch at 25 s, moving after.
  EXPECT_EQ(live.frames[22 * kFps], live.frames[24 * kFps]);
  EXPECT_NE(live.frames[26 * kFps], live.frames[25 * kFps]);
  EXPECT_EQ(live.frames[46 * kFps + 30], live.frames[46 * kFps + 48]) << "paused again 21 s after the touch";
  EXPECT_NE(live.frames[48 * kFps], live.frames[47 * kFps]) << "the back key wakes it";
}

}  // namespace
}  // namespace engine::testing
