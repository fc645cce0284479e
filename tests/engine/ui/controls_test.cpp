/*
 * Drives toggles, sliders and drop-downs with simulated taps and drags at screen points and
 * compares both their state and the notifications they send. Each fixture builds its control on a
 * fresh canvas, hooks a listener that appends to a vector, and steps a frame before input so the
 * rects are laid out. The vectors are compared whole, so a repeated or missing report fails as
 * surely as a wrong value. Pointer positions in the tests depend on the rects chosen in the
 * fixtures; move one and the other has to follow.
 */
#include <gtest/gtest.h>

#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui {
namespace {

using testing::UITest;

// ---- toggles ---------------------------------------------------------------

class ToggleTest : public UITest {
 protected:
  // The box covers x to x + 80 and y 100 to 180, so a tap at (x + 40, 140) hits its middle. The
  // tick takes no raycasts, which leaves the box to receive the tap, and with no transition its
  // alpha can be checked right after one.
  Toggle* MakeToggle(const std::string& name, float x) {
    Image* box = MakeImage(name, canvas->transform(), x, 100, 80, 80);
    auto* toggle = box->gameObject()->AddComponent<Toggle>();
    toggle->graphic = MakeImage("tick", box->transform(), 10, 10, 60, 60);
    toggle->graphic->raycastTarget = false;
    toggle->toggleTransition = Toggle::ToggleTransition::None;
    // The name is captured by value because the listener outlives this call; "+" records switching
    // on, "-" switching off.
    toggle->onValueChanged.AddListener([this, name](bool on) { changes.push_back(name + (on ? "+" : "-")); });
    return toggle;
  }
  void SetUp() override {
    UITest::SetUp();
    canvas = MakeCanvas("Canvas");
  }
  Canvas* canvas = nullptr;
  std::vector<std::string> changes;
};

TEST_F(ToggleTest, ClickFlipsAndReportsAndShowsTheTick) {
  Toggle* t = MakeToggle("privacy", 100);
  StepFrames(1);
  EXPECT_NEAR(t->graphic->tintColor().a, 0, 1e-4f) << "off: the tick is hidden";
  TapAt(140, 140);
  EXPECT_TRUE(t->isOn());
  EXPECT_NEAR(t->graphic->tintColor().a, 1, 1e-4f);
  TapAt(140, 140);
  EXPECT_FALSE(t->isOn());
  // Silently back on: the state changes but the list must stay at two entries. It also leaves the
  // toggle on for the last tap, which would show as off if it got through.
  t->SetIsOnWithoutNotify(true);
  t->SetIsOn(true);  // no change, no report
  EXPECT_EQ(changes, (std::vector<std::string>{"privacy+", "privacy-"}));
  t->SetInteractable(false);
  TapAt(140, 140);
  EXPECT_TRUE(t->isOn()) << "not interactable";
}

TEST_F(ToggleTest, GroupKeepsOneOn) {
  auto* group = canvas->gameObject()->AddComponent<ToggleGroup>();
  Toggle* a = MakeToggle("a", 100);
  Toggle* b = MakeToggle("b", 300);
  a->SetGroup(group);
  b->SetGroup(group);
  StepFrames(1);
  // Tapping a gives "a+". Tapping b then switches a off before b reports, hence "a-" ahead of
  // "b+", and the second tap on b adds nothing.
  TapAt(140, 140);
  TapAt(340, 140);
  EXPECT_FALSE(a->isOn());
  EXPECT_TRUE(b->isOn());
  TapAt(340, 140);
  EXPECT_TRUE(b->isOn()) << "the group does not allow switching off";
  EXPECT_EQ(changes, (std::vector<std::string>{"a+", "a-", "b+"}));
  group->allowSwitchOff = true;
  TapAt(340, 140);
  EXPECT_FALSE(group->AnyTogglesOn());
}

// ---- sliders ---------------------------------------------------------------

class SliderTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    Canvas* canvas = MakeCanvas("Canvas");
    // A 400-unit bar at x 100..500 with a fill and a 40-unit handle.
    Image* bar = MakeImage("gage", canvas->transform(), 100, 100, 400, 40);
    slider = bar->gameObject()->AddComponent<Slider>();
    RectTransform* fillArea = MakeRect("Fill Area", bar->transform(), 0, 0, 400, 40);
    fill = MakeImage("Fill", fillArea, 0, 0, 0, 0)->rectTransform();
    RectTransform* handleArea = MakeRect("Handle Slide Area", bar->transform(), 0, 0, 400, 40);
    handle = MakeImage("Handle", handleArea, 0, 0, 40, 40)->rectTransform();
    // With the pivot in its middle, the handle is centred on the value's point along the bar
    // instead of starting there.
    handle->SetPivot({0.5f, 0.5f});
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->SetMinValue(0);
    slider->SetMaxValue(10);
    slider->onValueChanged.AddListener([this](float v) { values.push_back(v); });
    // Set without notice so that values holds only what the tests cause.
    slider->SetValueWithoutNotify(0);
    StepFrames(1);
  }
  Slider* slider = nullptr;
  RectTransform* fill = nullptr;
  RectTransform* handle = nullptr;
  std::vector<float> values;
};

TEST_F(SliderTest, PressAndDragSetTheValueFromThePointer) {
  // The range 0 to 10 lies over 400 units, 40 units a step: (200 - 100) / 40 = 2.5.
  PressAt(200, 120);  // a quarter along
  EXPECT_NEAR(slider->value(), 2.5f, 1e-3f);
  MoveToAt(400, 120);
  EXPECT_NEAR(slider->value(), 7.5f, 1e-3f) << "drags move it at once (no threshold)";
  MoveToAt(900, 120);
  EXPECT_FLOAT_EQ(slider->value(), 10) << "clamped at the end";
  MoveToAt(-50, 120);
  EXPECT_FLOAT_EQ(slider->value(), 0);
  Release();
  EXPECT_EQ(values, (std::vector<float>{2.5f, 7.5f, 10, 0}));
  // The fill's right anchor is the normalized value, so at 0 the fill has no width.
  EXPECT_NEAR(fill->anchorMax().x, 0, 1e-4f);
}

TEST_F(SliderTest, WholeNumbersAndClampingFromCode) {
  slider->SetWholeNumbers(true);
  // (213 - 100) / 40 = 2.825, which rounds to 3.
  PressAt(213, 120);  // 2.825 along
  Release();
  EXPECT_FLOAT_EQ(slider->value(), 3);
  slider->SetValue(42);
  EXPECT_FLOAT_EQ(slider->value(), 10);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
  EXPECT_NEAR(fill->anchorMax().x, 1, 1e-4f) << "the fill spans the bar";
  EXPECT_NEAR(handle->anchorMin().x, 1, 1e-4f) << "the handle sits at the end";
  slider->SetNormalizedValue(0.5f);
  EXPECT_FLOAT_EQ(slider->value(), 5);
}

TEST_F(SliderTest, GrabbingTheHandleDoesNotMakeItJump) {
  slider->SetValue(5);  // handle centred at x = 300
  StepFrames(1);
  // The press keeps its 10-unit distance from the handle's centre; taken as a plain position it
  // would give 5.25. At 350 the centre is at 340, and (340 - 100) / 40 = 6.
  PressAt(310, 120);  // 10 right of the handle's centre
  EXPECT_FLOAT_EQ(slider->value(), 5);
  MoveToAt(350, 120);
  EXPECT_NEAR(slider->value(), 6, 1e-3f) << "moved by the 40 units the finger moved";
  Release();
}

// ---- drop-downs ------------------------------------------------------------

class DropdownTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    Canvas* canvas = MakeCanvas("Canvas");
    Image* box = MakeImage("language", canvas->transform(), 100, 400, 300, 60);
    caption = MakeRect("Label", box->transform(), 0, 0, 300, 60)->gameObject()->AddComponent<Text>();
    // The label covers the whole box, so it must let presses through to the drop-down beneath.
    caption->raycastTarget = false;
    dropdown = box->gameObject()->AddComponent<Dropdown>();
    dropdown->captionText = caption;
    dropdown->itemHeight = 60;
    dropdown->AddOptions({"한국어", "English", "日本語"});
    dropdown->onValueChanged.AddListener([this](int v) { chosen.push_back(v); });
    StepFrames(1);
  }
  Dropdown* dropdown = nullptr;
  Text* caption = nullptr;
  std::vector<int> chosen;
};

TEST_F(DropdownTest, ChoosingARowSetsTheValueAndCloses) {
  EXPECT_EQ(caption->text(), "한국어");
  TapAt(250, 430);
  ASSERT_TRUE(dropdown->IsExpanded());
  Transform* content = dropdown->transform()->Find("Dropdown List/Viewport/Content");
  ASSERT_NE(content, nullptr);
  // The inactive template holds index 0, so option i sits at child i + 1: child 3 is option 2.
  ASSERT_EQ(content->childCount(), 4) << "the row template, then one row per option";
  EXPECT_FALSE(content->GetChild(0)->gameObject()->activeSelf());
  EXPECT_EQ(content->GetChild(3)->gameObject()->name(), "Item 2: 日本語");
  // The list hangs below the box (y 400 down to 220), a 60-unit row each.
  TapAt(250, 250);  // the third row
  // The rows span y 400 to 340, 340 to 280 and 280 to 220, so 250 falls in the third, which is
  // option 2.
  EXPECT_EQ(dropdown->value(), 2);
  EXPECT_EQ(chosen, (std::vector<int>{2}));
  EXPECT_EQ(caption->text(), "日本語");
  EXPECT_FALSE(dropdown->IsExpanded());
  // IsExpanded turns false at once, but the list object is only looked for after a frame, when its
  // destruction has gone through.
  StepFrames(1);
  EXPECT_EQ(dropdown->transform()->Find("Dropdown List"), nullptr) << "the list is destroyed";
}

TEST_F(DropdownTest, APressOutsideClosesWithoutChoosing) {
  TapAt(250, 430);
  ASSERT_TRUE(dropdown->IsExpanded());
  StepFrames(1);
  // This point lies outside both the box and the open list.
  TapAt(1200, 600);
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_TRUE(chosen.empty());
  StepFrames(1);
  // Opening and closing must leave no Blocker object directly under the canvas.
  EXPECT_EQ(GameObject::Find("Canvas/Blocker"), nullptr);
}

}  // namespace
}  // namespace engine::ui
