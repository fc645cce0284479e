/*
 * Checks when coroutine routines run: at once up to their first wait, then onward in the frame
 * where the wait is over. Tests start a routine on a host component, step whole frames and compare
 * a trace of marks of the form what@frame. They also cover nested routines, the different kinds of
 * wait, and the ways a routine ends: by its handle, with its object, or by an exception. Frame
 * numbers are exact because the harness steps at 60 frames a second from frame 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {

class Host : public Component {};

class RoutineTest : public testing::EngineTest {
 protected:
  Host* host = nullptr;
  std::vector<std::string> trace;
  void SetUp() override { host = GameObject::Create("host")->AddComponent<Host>(); }
  void Mark(const std::string& what) { trace.push_back(what + "@" + std::to_string(Time::frameCount())); }
};

TEST_F(RoutineTest, RunsAtOnceToTheFirstWaitThenOncePerFrame) {
  // The lambda is kept in a named variable because a coroutine lambda reads its captures through
  // the closure object. The closure has to outlive the routine, so passing a temporary would leave
  // the captures dangling after the first wait.
  auto r = [this]() -> Routine {
    Mark("a");
    co_await NextFrame();
    Mark("b");
    co_await NextFrame();
    Mark("c");
  };
  host->StartRoutine(r());
  // StartRoutine has run the body up to its first wait before it returns, so the first mark
  // carries frame 0.
  EXPECT_EQ(trace, std::vector<std::string>{"a@0"});
  StepFrames(3);
  EXPECT_EQ(trace, (std::vector<std::string>{"a@0", "b@1", "c@2"}));
}

struct SecondsCase {
  float seconds;
  int64_t expectedFrame;  // first frame at or past the deadline (60 fps, started at frame 0, time 0)
};

class SecondsWait : public RoutineTest, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(SecondsWait, ResumesOnTheFirstFrameAtOrPastTheDeadline) {
  const SecondsCase c = GetParam();
  // Stays at -1 if the routine never resumes, which matches no row of the table.
  int64_t resumed = -1;
  auto r = [&]() -> Routine {
    co_await Seconds(c.seconds);
    resumed = Time::frameCount();
  };
  host->StartRoutine(r());
  StepFrames(200);
  EXPECT_EQ(resumed, c.expectedFrame);
}

INSTANTIATE_TEST_SUITE_P(Table, SecondsWait,
                         ::testing::Values(SecondsCase{0.0f, 1}, SecondsCase{1.0f / 60, 1}, SecondsCase{0.02f, 2},
                                           SecondsCase{0.5f, 30}, SecondsCase{1.0f, 60}, SecondsCase{1.01f, 61},
                                           SecondsCase{3.0f, 180}));

TEST_F(RoutineTest, AWaitObjectCanBeAwaitedTwice) {
  std::vector<int64_t> frames;
  auto r = [&]() -> Routine {
    Seconds wait(0.5f);
    co_await wait;
    frames.push_back(Time::frameCount());
    // The half second counts from this await and not from when the object was made, so it ends at
    // frame 60.
    co_await wait;
    frames.push_back(Time::frameCount());
  };
  host->StartRoutine(r());
  StepFrames(100);
  EXPECT_EQ(frames, (std::vector<int64_t>{30, 60}));
}

TEST_F(RoutineTest, NestedRoutineRunsInPlaceAndTheParentGoesOnInTheSameFrame) {
  auto child = [this]() -> Routine {
    Mark("child-start");
    co_await NextFrame();
    Mark("child-end");
  };
  auto parent = [&, this]() -> Routine {
    Mark("parent-start");
    co_await child();
    Mark("parent-after");
    co_await child();
    Mark("parent-end");
  };
  host->StartRoutine(parent());
  StepFrames(3);
  // The child ends in frame 1, and in that same frame the parent goes on and starts the second
  // child. Two children with one wait inside therefore take two frames.
  EXPECT_EQ(trace, (std::vector<std::string>{"parent-start@0", "child-start@0", "child-end@1", "parent-after@1",
                                             "child-start@1", "child-end@2", "parent-end@2"}));
}

TEST_F(RoutineTest, ANestedRoutineThatEndsAtOnceDoesNotCostAFrame) {
  auto empty = []() -> Routine { co_return; };
  auto parent = [&, this]() -> Routine {
    // A nested routine without a wait hands control straight back, so both are over before
    // StartRoutine returns.
    co_await empty();
    co_await empty();
    Mark("done");
  };
  host->StartRoutine(parent());
  EXPECT_EQ(trace, std::vector<std::string>{"done@0"});
}

TEST_F(RoutineTest, VirtualRoutinesAreOverridable) {
  struct Base : Component {
    std::vector<std::string>* out = nullptr;
    virtual Routine CorPhase() { co_return; }
    Routine CorCycle() {
      out->push_back("before");
      // The call is virtual, so the derived phase runs nested here, and "after" waits for its one
      // frame.
      co_await CorPhase();
      out->push_back("after");
    }
  };
  struct Derived : Base {
    Routine CorPhase() override {
      out->push_back("derived");
      co_await NextFrame();
    }
  };
  auto* d = GameObject::Create("d")->AddComponent<Derived>();
  // Must be set before the start, because CorCycle writes through the pointer at once.
  d->out = &trace;
  d->StartRoutine(d->CorCycle());
  StepFrames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"before", "derived", "after"}));
}

TEST_F(RoutineTest, StopByHandleEndsTheWholeChain) {
  bool destroyed = false;
  // Lives inside the nested coroutine's frame, so its destructor shows when that frame is
  // destroyed, although the loop around it never ends.
  struct Guard {
    bool* flag;
    ~Guard() { *flag = true; }
  };
  auto inner = [&]() -> Routine {
    Guard g{&destroyed};
    for (;;) co_await NextFrame();
  };
  auto outer = [&, this]() -> Routine {
    co_await inner();
    Mark("never");
  };
  RoutineHandle h = host->StartRoutine(outer());
  StepFrames(2);
  EXPECT_TRUE(h.IsRunning());
  // The handle belongs to the outer routine, which is waiting on the inner one, so stopping it has
  // to take down both.
  host->StopRoutine(h);
  StepFrames(1);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(destroyed) << "the nested frame's locals are destroyed";
  EXPECT_TRUE(trace.empty());
}

TEST_F(RoutineTest, RoutinesEndWithTheirObject) {
  struct Case {
    const char* what;
    std::function<void(GameObject*)> end;
  };
  std::vector<Case> cases = {
      {"deactivated", [](GameObject* o) { o->SetActive(false); }},
      {"destroyed", [](GameObject* o) { Destroy(o); }},
      {"parent deactivated", [](GameObject* o) { o->transform()->parent()->gameObject()->SetActive(false); }},
  };
  for (auto& c : cases) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* o = GameObject::Create("o", parent->transform());
    auto* comp = o->AddComponent<Host>();
    int ticks = 0;
    auto r = [&]() -> Routine {
      for (;;) {
        ++ticks;
        co_await NextFrame();
      }
    };
    RoutineHandle h = comp->StartRoutine(r());
    StepFrames(2);
    c.end(o);
    StepFrames(1);
    // Counted one frame after the end, since Destroy waits for the end of the frame and a last
    // tick before that is allowed. From here on the number must not move.
    int after = ticks;
    StepFrames(3);
    EXPECT_EQ(ticks, after) << c.what;
    EXPECT_FALSE(h.IsRunning()) << c.what;
    // Clears away the objects of this case before the next one builds its own.
    Destroy(parent);
    StepFrames(1);
  }
}

TEST_F(RoutineTest, ConditionWaitAndWaitForAnotherRoutine) {
  bool flag = false;
  auto waiter = [&, this]() -> Routine {
    // The condition is looked at again as frames pass: the flag is set after frame 5, so the
    // routine goes on in frame 6.
    co_await Until([&] { return flag; });
    Mark("flag");
  };
  auto slow = [&]() -> Routine { co_await Seconds(0.1f); };
  host->StartRoutine(waiter());
  StepFrames(5);
  EXPECT_TRUE(trace.empty());
  flag = true;
  StepFrames(1);
  EXPECT_EQ(trace, std::vector<std::string>{"flag@6"});

  RoutineHandle s = host->StartRoutine(slow());
  auto follower = [&, this]() -> Routine {
    co_await WaitRoutine(s);
    Mark("slow-done");
  };
  host->StartRoutine(follower());
  StepFrames(10);
  ASSERT_EQ(trace.size(), 2u);
  // slow starts in frame 6 and waits 0.1 s, which is 6 frames, so it ends in frame 12. The
  // follower goes on in that same frame.
  EXPECT_EQ(trace[1], "slow-done@12");
}

TEST_F(RoutineTest, EndOfFrameAndFixedStepWaits) {
  std::vector<std::string> order;
  struct Late : Component {
    std::vector<std::string>* order;
    void LateUpdate() override { order->push_back("late"); }
  };
  auto* late = host->gameObject()->AddComponent<Late>();
  // Set before frames are stepped, because LateUpdate writes through this pointer.
  late->order = &order;
  auto r = [&]() -> Routine {
    co_await EndOfFrame();
    order.push_back("end-of-frame");
    co_await NextFixedStep();
    order.push_back("fixed");
  };
  host->StartRoutine(r());
  // Frame 1 (t = 1/60 s) owes no fixed step yet; frame 2 (t = 2/60 s) owes one,
  // which runs before that frame's late hooks.
  StepFrames(2);
  // Frame 1 gives "late" and then "end-of-frame". Frame 2 gives "fixed" and then "late".
  EXPECT_EQ(order, (std::vector<std::string>{"late", "end-of-frame", "fixed", "late"}));
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithALogLine) {
  auto r = [&]() -> Routine {
    // Waiting first makes the exception come out of a later frame and not out of StartRoutine
    // itself.
    co_await NextFrame();
    throw std::runtime_error("boom");
  };
  // The name given here is what the log line puts in front of the exception's text.
  RoutineHandle h = host->StartRoutine(r(), "CorBoom");
  StepFrames(2);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(log().Contains("[Exception] CorBoom: boom"));
}

TEST_F(RoutineTest, AnInactiveObjectStartsNothing) {
  host->gameObject()->SetActive(false);
  auto r = [&, this]() -> Routine {
    Mark("ran");
    co_return;
  };
  RoutineHandle h = host->StartRoutine(r());
  // A handle still comes back, but the body has not run even up to its first wait.
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(trace.empty());
}

}  // namespace
}  // namespace engine
