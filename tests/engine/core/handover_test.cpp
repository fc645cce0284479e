/*
 * Checks in which frame finished work is taken up, with and without a schedule of recorded frames.
 * The fixture owns the clock and a listener that writes a hand-over as kind@frame. A test begins
 * tickets, moves the clock with AtFrame, calls Take and compares the list. Handover's state is
 * static, so it is reset before and after a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/handover.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// A clock whose frame the test sets: Handover::Frame() is 0 in the first frame.
class HandoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Handover::Reset();
    SetCurrentTime(&time_);
    Handover::SetListener([this](const std::string& kind, long long frame) {
      taken_.push_back(kind + "@" + std::to_string(frame));
    });
  }
  void TearDown() override {
    Handover::Reset();
    // The clock points into this fixture, so it is unhooked before time_ goes away.
    SetCurrentTime(nullptr);
  }
  void AtFrame(long long frame) { time_.frame = frame + 1; }

  TimeState time_;
  std::vector<std::string> taken_;
};

TEST_F(HandoverTest, WithoutAScheduleWorkIsTakenUpWhenDone) {
  Handover::Ticket t = Handover::Begin("web");
  bool done = false;
  AtFrame(3);
  EXPECT_FALSE(Handover::Take(t, [&] { return done; }));
  done = true;
  AtFrame(4);
  EXPECT_TRUE(Handover::Take(t, [&] { return done; }));
  EXPECT_EQ(taken_, std::vector<std::string>{"web@4"});
}

TEST_F(HandoverTest, AReplayHoldsEarlyWorkBackAndWaitsForLateWork) {
  // Frames are dealt per kind in the order of Begin: first gets 5, second 9, clip 2, and extra
  // finds none left.
  Handover::SetSchedule({{"web", {5, 9}}, {"video", {2}}});
  Handover::Ticket first = Handover::Begin("web");
  Handover::Ticket second = Handover::Begin("web");
  Handover::Ticket clip = Handover::Begin("video");
  Handover::Ticket extra = Handover::Begin("web");  // beyond what the recording saw
  const auto done = [] { return true; };
  AtFrame(1);
  EXPECT_FALSE(Handover::Take(first, done)) << "done early, due in frame 5";
  EXPECT_FALSE(Handover::Due(clip));
  EXPECT_TRUE(Handover::Take(extra, done)) << "no frame recorded for it: taken when done";
  AtFrame(2);
  EXPECT_TRUE(Handover::Due(clip));
  EXPECT_TRUE(Handover::Take(clip, done));
  AtFrame(5);
  EXPECT_TRUE(Handover::Take(first, done));
  // Due in frame 9 and still running then: the frame waits, driving the work on.
  AtFrame(9);
  int pumped = 0;
  // The third argument runs until the second returns true, here after three calls, so Take
  // succeeds within frame 9.
  EXPECT_TRUE(Handover::Take(second, [&] { return pumped >= 3; }, [&] { ++pumped; }));
  EXPECT_EQ(pumped, 3);
  EXPECT_EQ(taken_, (std::vector<std::string>{"web@1", "video@2", "web@5", "web@9"}));
  // A spent ticket is not heard of again.
  EXPECT_TRUE(Handover::Take(second, done));
  EXPECT_EQ(taken_.size(), 4u);
}

TEST_F(HandoverTest, ANewRunNumbersFromTheStart) {
  Handover::Begin("web");
  Handover::Reset();
  EXPECT_EQ(Handover::Begin("web").number, 0);
  // Numbers count per kind, so "video" starts at 0 although "web" has already used its 0.
  EXPECT_EQ(Handover::Begin("video").number, 0);
  EXPECT_EQ(Handover::Begin("web").number, 1);
}

}  // namespace
}  // namespace engine
