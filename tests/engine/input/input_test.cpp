/*
 * Feeds Input with queued pointer and back key events and checks what a frame sees of them. Events
 * are queued first and show up once StepFrames has run a frame, so the checks follow a step. A
 * press and release queued together are spread over two frames, so that code polling once a frame
 * can see both.
 */
#include <gtest/gtest.h>

#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {

class InputTest : public testing::EngineTest {};

TEST_F(InputTest, TouchPhasesFollowTheFrames) {
  // The flip of y needs a known height: a pointer 100 from the top reads as 500 - 100 = 400.
  Screen::SetSize(1000, 500);
  Input::QueuePointer(PointerPhase::Down, 3, {100, 100}, false);
  StepFrames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 400)) << "origin bottom-left";
  StepFrames(1);
  // Without a new event the touch stays listed and only its phase changes.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Input::QueuePointer(PointerPhase::Move, 3, {110, 100}, false);
  StepFrames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 0));
  Input::QueuePointer(PointerPhase::Up, 3, {110, 100}, false);
  StepFrames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  // An ended touch is listed for one frame and is gone in the next.
  StepFrames(1);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::touchSupported());
  // Puts the screen size back, as it is shared by all tests in the process.
  Screen::Reset();
}

TEST_F(InputTest, ATapWithinOneFrameStillBeginsAndEndsInSeparateFrames) {
  Input::QueuePointer(PointerPhase::Down, 0, {5, 5}, false);
  Input::QueuePointer(PointerPhase::Up, 0, {5, 5}, false);
  StepFrames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  StepFrames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputTest, TouchesAreListedInTheOrderTheyWentDownAndCancelIsItsOwnPhase) {
  // Finger 1 goes down before finger 0, so a list sorted by finger would fail here.
  Input::QueuePointer(PointerPhase::Down, 1, {0, 0}, false);
  Input::QueuePointer(PointerPhase::Down, 0, {9, 9}, false);
  StepFrames(1);
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
  Input::QueuePointer(PointerPhase::Cancel, 1, {0, 0}, false);
  StepFrames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0) << "out of range reads as an empty touch";
}

TEST_F(InputTest, MouseAndBackKeyHoldForExactlyOneFrame) {
  // The last argument marks the event as coming from the mouse.
  Input::QueuePointer(PointerPhase::Down, 0, {10, 10}, true);
  StepFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  StepFrames(1);
  // The button is still held, but its press counts only in the first frame.
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  Input::QueuePointer(PointerPhase::Up, 0, {10, 10}, true);
  StepFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  StepFrames(1);
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::touchSupported()) << "the mouse is no touch screen";

  // Both are queued before a frame runs, yet the release is seen one frame after the press.
  Input::QueueBack(true);
  Input::QueueBack(false);
  StepFrames(1);
  EXPECT_TRUE(Input::GetBackKeyDown());
  EXPECT_FALSE(Input::GetBackKeyUp());
  StepFrames(1);
  EXPECT_TRUE(Input::GetBackKeyUp());
  StepFrames(1);
  EXPECT_FALSE(Input::GetBackKeyUp());
}

}  // namespace
}  // namespace engine
