/*
 * Drives a horizontal scroll view with simulated pointer input and checks where its content ends
 * up. The content's x runs from 0 at the start of the strip to -800 at its end, as 400 of the 1200
 * units are visible, and the normalised position maps that range to 0 through 1. Tests press, move
 * and release by frames, then let time pass for inertia or spring-back. The fixture's listeners
 * count clicks and store reported positions.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui {
namespace {

using testing::UITest;

// A 400 x 200 view at (100, 100) over a 1200-unit strip of content that
// starts at the view's left edge, with a button at the strip's start.
class ScrollRectTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    Canvas* canvas = MakeCanvas("Canvas");
    Image* view = MakeImage("Scroll View", canvas->transform(), 100, 100, 400, 200);
    view->gameObject()->AddComponent<RectMask2D>();
    scroll = view->gameObject()->AddComponent<ScrollRect>();
    content = MakeRect("Content", view->transform(), 0, 0, 1200, 200);
    scroll->content = content;
    scroll->vertical = false;
    // On the screen the button covers x 120 to 280 while the content is at 0, so presses at 150 or
    // 200 land on it and those at 400 or 450 do not.
    Image* icon = MakeImage("game_btn", content, 20, 20, 160, 160);
    button = icon->gameObject()->AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });
    scroll->onValueChanged.AddListener([this](Vector2 p) { positions.push_back(p.x); });
    StepFrames(2);
    // Drops whatever was reported while the view settled, so the tests see only their own changes.
    positions.clear();
  }
  float X() const { return content->anchoredPosition().x; }

  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  Button* button = nullptr;
  int clicks = 0;
  std::vector<float> positions;
};

TEST_F(ScrollRectTest, DragMovesTheContentAndReportsTheValue) {
  PressAt(400, 200);
  MoveToAt(380, 200);  // past the 10-pixel threshold: the drag starts here
  // The first move to 380 only starts the drag; the content follows the travel from there to 200,
  // which is 180 units.
  for (float x = 360; x >= 200; x -= 20) MoveToAt(x, 200);
  EXPECT_NEAR(X(), -180, 1e-3f) << "moved by the pointer's travel since the drag began";
  ASSERT_FALSE(positions.empty());
  EXPECT_NEAR(positions.back(), 180.0f / 800.0f, 1e-3f) << "normalised: 180 of the 800 hidden units";
  // Must come before the release, or the speed of the drag would carry the content on past -180.
  scroll->velocity = {};  // no inertia for this check
  Release();
  StepFrames(3);
  EXPECT_NEAR(X(), -180, 1e-3f);
}

TEST_F(ScrollRectTest, InertiaKeepsMovingAndSlowsDown) {
  DragAt(450, 200, 250, 200, 5);  // 40 units a frame
  float released = X();
  std::vector<float> steps;
  float last = released;
  for (int i = 0; i < 30; ++i) {
    StepFrames(1);
    // The content moves left, so x falls and a step forward counts as positive.
    steps.push_back(last - X());
    last = X();
  }
  EXPECT_LT(X(), released - 50) << "the content went on after the finger lifted";
  EXPECT_GT(steps.front(), 0);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], steps[i - 1] + 1e-3f) << "frame " << i;
  EXPECT_LT(steps.back(), steps.front() * 0.8f) << "and slowed down";
  AdvanceSeconds(10);
  EXPECT_EQ(scroll->velocity.x, 0) << "and stopped";
}

TEST_F(ScrollRectTest, ClampedStopsAtTheEnds) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  DragAt(150, 200, 450, 200, 10);  // towards the start, past it
  EXPECT_NEAR(X(), 0, 1e-3f);
  // One fling would not cross the 800 hidden units. Each moves 360, of which the first 90 start
  // the drag, so six give up to 6 * 270 = 1620.
  for (int i = 0; i < 6; ++i) DragAt(480, 200, 120, 200, 4);  // flings towards the far end
  AdvanceSeconds(3);
  EXPECT_NEAR(X(), -800, 1e-3f) << "the strip's end stops at the view's right edge";
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1, 1e-4f);
}

TEST_F(ScrollRectTest, ElasticSpringsBack) {
  // Without inertia, movement after the release comes from the spring alone.
  scroll->inertia = false;
  PressAt(150, 200);
  // The drag starts at 170, so the finger's travel is 450 - 170 = 280, the limit checked below.
  for (float x = 170; x <= 450; x += 20) MoveToAt(x, 200);
  float stretched = X();
  EXPECT_GT(stretched, 0) << "pulled past the start";
  EXPECT_LT(stretched, 280) << "less than the finger moved";
  Release();
  AdvanceSeconds(1);
  EXPECT_NEAR(X(), 0, 0.5f);
}

TEST_F(ScrollRectTest, DragStartedOnAButtonScrollsAndDoesNotClick) {
  DragAt(200, 200, 100, 200, 5);  // starts on the button
  EXPECT_EQ(clicks, 0);
  EXPECT_LT(X(), -50) << "the strip scrolled";
  EXPECT_NEAR(button->targetGraphic->tintColor().r, button->colors.normalColor.r, 0.05f)
      << "the button let go of its pressed look when the scroll took over";
  scroll->velocity = {};
  // Brings the button back to x 120 to 280, under the tap at 150. The velocity is cleared first so
  // the strip does not drift away again.
  scroll->SetHorizontalNormalizedPosition(0);
  StepFrames(1);
  TapAt(150, 200);
  EXPECT_EQ(clicks, 1) << "a tap still clicks";
}

TEST_F(ScrollRectTest, NormalizedPositionSetsTheContent) {
  scroll->SetHorizontalNormalizedPosition(0.5f);
  EXPECT_NEAR(X(), -400, 1e-3f);
  scroll->SetNormalizedPosition({1, 0});
  EXPECT_NEAR(X(), -800, 1e-3f);
  // Writes the content directly, past the scroll view. The value must therefore be worked out from
  // where the content stands: 200 / 800 = 0.25.
  content->SetAnchoredPosition({-200, 0});  // as the menu restores its saved position
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.25f, 1e-4f);
}

}  // namespace
}  // namespace engine::ui
