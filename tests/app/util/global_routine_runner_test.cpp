/*
 * Drives the shared routine runner through its whole life: RunRoutine makes a runner object when
 * there is none, the object goes when a routine on it ends or its scene is replaced, and the next
 * call makes another. The tests hold an engine::Ref to the runner, which turns false once the
 * runner is destroyed, and move time on with AdvanceSeconds and StepFrames. The last test runs
 * without the engine fixture.
 */
#include "app/util/global_routine_runner.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

// The callback is taken by value, so the coroutine's own frame keeps it alive across the wait; a
// reference to the caller's temporary would dangle on resume.
engine::Routine CorWaitThen(float seconds, std::function<void()> then) {
  co_await engine::Seconds(seconds);
  then();
}

engine::Routine CorNextFrameThen(std::function<void()> then) {
  co_await engine::NextFrame();
  then();
}

// An empty component, there to start a routine on an object other than the runner.
class Host : public engine::Component {};

class GlobalRoutineRunnerTest : public engine::testing::EngineTest {};

TEST_F(GlobalRoutineRunnerTest, TheRunnerIsRemovedWhenItsRoutineEndsAndMadeAnewOnTheNextCall) {
  bool ended = false;
  GlobalRoutineRunner::RunRoutine(CorWaitThen(0.5f, [&] { ended = true; }));
  engine::Ref<GlobalRoutineRunner> first(GlobalRoutineRunner::instance());
  ASSERT_TRUE(first);
  EXPECT_NE(engine::GameObject::Find("GlobalRoutineRunner"), nullptr);

  AdvanceSeconds(0.4);
  EXPECT_FALSE(ended);
  EXPECT_TRUE(first) << "the runner stays while its routine runs";
  // 0.4 s and 0.2 s add up to 0.6 s, just past the 0.5 s wait.
  AdvanceSeconds(0.2);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(first) << "the runner went with the end of its routine";
  EXPECT_EQ(engine::GameObject::Find("GlobalRoutineRunner"), nullptr);

  bool secondEnded = false;
  GlobalRoutineRunner::RunRoutine(CorWaitThen(0.1f, [&] { secondEnded = true; }));
  engine::Ref<GlobalRoutineRunner> second(GlobalRoutineRunner::instance());
  ASSERT_TRUE(second);
  AdvanceSeconds(0.2);
  EXPECT_TRUE(secondEnded);
  EXPECT_FALSE(second);
}

TEST_F(GlobalRoutineRunnerTest, ARoutineOutlivesTheObjectThatStartedIt) {
  bool ended = false;
  engine::GameObject* caller = engine::GameObject::Create("caller");
  GlobalRoutineRunner::RunRoutine(CorWaitThen(0.2f, [&] { ended = true; }));
  // RunRoutine was never told of the caller, so destroying it must not stop the wait.
  engine::Destroy(caller);
  AdvanceSeconds(0.3);
  EXPECT_TRUE(ended);
}

TEST_F(GlobalRoutineRunnerTest, ASecondRoutineEndsWhenTheFirstRemovesTheRunner) {
  bool firstEnded = false, secondEnded = false;
  GlobalRoutineRunner::RunRoutine(CorWaitThen(0.1f, [&] { firstEnded = true; }));
  GlobalRoutineRunner::RunRoutine(CorWaitThen(1.0f, [&] { secondEnded = true; }));
  // 1.5 s is past both waits, so a false secondEnded means the second routine was stopped, not
  // that it is still waiting.
  AdvanceSeconds(1.5);
  EXPECT_TRUE(firstEnded);
  EXPECT_FALSE(secondEnded);
}

TEST_F(GlobalRoutineRunnerTest, ARunnerOnItsWayOutIsNotHandedOutAgain) {
  // The host's routine resumes in the same frame, right after the runner's
  // routine ended and asked for its object's destruction.
  GlobalRoutineRunner::RunRoutine(CorNextFrameThen([] {}));
  engine::Ref<GlobalRoutineRunner> old(GlobalRoutineRunner::instance());
  // Filled from inside the host's routine, so it keeps what instance() answered in the middle of
  // the frame.
  engine::Ref<GlobalRoutineRunner> askedThen;
  Host* host = engine::GameObject::Create("host")->AddComponent<Host>();
  host->StartRoutine(CorNextFrameThen([&] { askedThen = GlobalRoutineRunner::instance(); }));
  StepFrames(1);
  EXPECT_FALSE(old);
  ASSERT_TRUE(askedThen) << "a runner that is being destroyed was handed out";
  bool ran = false;
  GlobalRoutineRunner::RunRoutine(CorWaitThen(0.1f, [&] { ran = true; }));
  AdvanceSeconds(0.2);
  EXPECT_TRUE(ran);
}

TEST_F(GlobalRoutineRunnerTest, ASceneLoadEndsTheRunnerAndTheNextCallMakesANewOne) {
  engine::SceneManager::RegisterScene("Next", [] {});
  bool ended = false;
  GlobalRoutineRunner::RunRoutine(CorWaitThen(5.0f, [&] { ended = true; }));
  engine::Ref<GlobalRoutineRunner> first(GlobalRoutineRunner::instance());
  engine::SceneManager::LoadScene("Next");
  StepFrames(2);
  EXPECT_FALSE(first);
  bool next = false;
  GlobalRoutineRunner::RunRoutine(CorWaitThen(0.1f, [&] { next = true; }));
  // 6 s is past the first routine's 5 s wait, so a false ended shows it was dropped with its
  // scene.
  AdvanceSeconds(6.0);
  EXPECT_FALSE(ended);
  EXPECT_TRUE(next);
}

TEST_F(GlobalRoutineRunnerTest, ARunnerLeftInTheSceneIsTakenBeforeANewOneIsMade) {
  GlobalRoutineRunner::RunRoutine(CorNextFrameThen([] {}));
  // Made while another runner is the known one, so it waits unused.
  GlobalRoutineRunner* placed = engine::GameObject::Create("placed")->AddComponent<GlobalRoutineRunner>();
  EXPECT_NE(GlobalRoutineRunner::instance(), placed);
  StepFrames(1);
  EXPECT_EQ(GlobalRoutineRunner::instance(), placed);
  // No object of this name is left: the first runner is gone, and instance() took the placed one
  // without making another.
  EXPECT_EQ(engine::GameObject::Find("GlobalRoutineRunner"), nullptr);
}

TEST(GlobalRoutineRunnerWithoutEngine, StartsNothingInsteadOfCrashing) {
  engine::LogCapture log;
  bool ran = false;
  EXPECT_EQ(GlobalRoutineRunner::instance(), nullptr);
  // The callback would need a frame to run, so the handle is checked too: it must not report a
  // running routine.
  EXPECT_FALSE(GlobalRoutineRunner::RunRoutine(CorNextFrameThen([&] { ran = true; })).IsRunning());
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace Quorbel::Util
