/*
 * Runs the layout groups, the size fitter, the forced rebuild and text measuring on a real canvas
 * and checks the rects that come out. The group tests add a group to the shared panel, give it
 * children and settings, then step one frame so that layout runs, or force the rebuild instead.
 * Positions are read as offsets between world corners, so they do not depend on where the panel
 * lies. Expected values are sums of padding, sizes and spacing.
 */
#include <gtest/gtest.h>

#include "engine/ui/content_size_fitter.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui {
namespace {

using testing::UITest;

// Children of a 600 x 200 panel whose origin is its top-left corner, so the
// checks read as offsets from there.
class LayoutTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    Canvas* canvas = MakeCanvas("Canvas");
    panel = MakeRect("panel", canvas->transform(), 0, 0, 600, 200);
  }
  RectTransform* Child(const std::string& name, float w, float h) { return MakeRect(name, panel, 0, 0, w, h); }
  /// Top-left corner of a child relative to the panel's top-left, y down.
  Vector2 TopLeft(RectTransform* child) const {
    // Corner 1 is the top-left one. World y points up, so the difference is taken as panel minus
    // child, which makes lower children give larger values.
    Vector3 c = child->worldCorners()[1];
    Vector3 p = panel->worldCorners()[1];
    return {c.x - p.x, p.y - c.y};
  }
  RectTransform* panel = nullptr;
};

TEST_F(LayoutTest, HorizontalGroupPlacesChildrenInARow) {
  auto* group = panel->gameObject()->AddComponent<HorizontalLayoutGroup>();
  group->childControlWidth = group->childControlHeight = false;
  group->childForceExpandWidth = group->childForceExpandHeight = false;
  group->spacing = 10;
  group->padding = {20, 0, 5, 0};
  RectTransform* a = Child("a", 100, 50);
  RectTransform* b = Child("b", 150, 80);
  RectTransform* hidden = Child("hidden", 500, 50);
  // It sits between b and c, so counting it would push c by 500 + 10, from 290 to 800.
  hidden->gameObject()->SetActive(false);
  RectTransform* c = Child("c", 50, 50);
  StepFrames(1);
  EXPECT_EQ(TopLeft(a), Vector2(20, 5));
  EXPECT_EQ(TopLeft(b), Vector2(130, 5));
  EXPECT_EQ(TopLeft(c), Vector2(290, 5)) << "inactive children take no place";
  EXPECT_FLOAT_EQ(group->preferredWidth(), 20 + 100 + 10 + 150 + 10 + 50);

  // The row is 340 wide with its padding and moves to the right edge, so c starts at 600 - 50 =
  // 550. Centring uses the height left under the top padding: 5 + (200 - 5 - 50) / 2 = 77.5.
  group->childAlignment = TextAnchor::MiddleRight;
  StepFrames(1);
  EXPECT_EQ(TopLeft(c), Vector2(550, 77.5f)) << "the row sits at the right, each child centred below the padding";
}

TEST_F(LayoutTest, VerticalGroupSizesChildrenFromTheirLayoutSizes) {
  auto* group = panel->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->childForceExpandHeight = false;
  group->spacing = 4;
  RectTransform* a = Child("a", 10, 10);
  auto* ea = a->gameObject()->AddComponent<LayoutElement>();
  ea->preferredHeightValue = 40;
  RectTransform* b = Child("b", 10, 10);
  auto* eb = b->gameObject()->AddComponent<LayoutElement>();
  // After 40 + 4 + 30 there are 126 units to spare. Forced expansion is off for heights and only b
  // sets a flexible height, so b gets them all: 30 + 126 = 156.
  eb->preferredHeightValue = 30;
  eb->flexibleHeightValue = 1;  // takes what is left
  StepFrames(1);
  EXPECT_FLOAT_EQ(a->size().x, 600) << "widths are forced to the panel's";
  EXPECT_FLOAT_EQ(a->size().y, 40);
  EXPECT_EQ(TopLeft(b), Vector2(0, 44));
  EXPECT_FLOAT_EQ(b->size().y, 200 - 44);
}

TEST_F(LayoutTest, GridFillsRowsAndAFitterSizesTheContent) {
  auto* grid = panel->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 60};
  grid->spacing = {10, 20};
  grid->padding = {5, 5, 5, 5};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 2;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(Child("cell" + std::to_string(i), 1, 1));
  auto* fitter = panel->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  StepFrames(1);
  EXPECT_EQ(cells[0]->size(), Vector2(100, 60));
  EXPECT_EQ(TopLeft(cells[1]), Vector2(115, 5));
  // Cell 2 opens the second row at 5 + 60 + 20 = 85, and cell 4 the third at 5 + 2 * 80 = 165. The
  // fitter changes the panel's height to 230, but TopLeft measures from the panel's current
  // corner, so the offsets still hold.
  EXPECT_EQ(TopLeft(cells[2]), Vector2(5, 85));
  EXPECT_EQ(TopLeft(cells[4]), Vector2(5, 165));
  EXPECT_FLOAT_EQ(panel->size().y, 5 + 3 * 60 + 2 * 20 + 5) << "three rows and the padding";

  grid->constraint = GridLayoutGroup::Constraint::FixedRowCount;  // two per column, as the landscape banners
  grid->startAxis = GridLayoutGroup::StartAxis::Vertical;
  fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fitter->verticalFit = ContentSizeFitter::FitMode::Unconstrained;
  StepFrames(1);
  // Filling now runs down a column first: cells 0 and 1 share the first column and cell 2 opens
  // the next at 5 + 100 + 10. Five cells in two rows need three columns, hence a width of 330.
  EXPECT_EQ(TopLeft(cells[1]), Vector2(5, 85));
  EXPECT_EQ(TopLeft(cells[2]), Vector2(115, 5));
  EXPECT_FLOAT_EQ(panel->size().x, 5 + 3 * 100 + 2 * 10 + 5);
}

TEST_F(LayoutTest, ForcedRebuildLaysOutAtOnce) {
  auto* group = panel->gameObject()->AddComponent<HorizontalLayoutGroup>();
  group->childControlWidth = false;
  group->childForceExpandWidth = false;
  // Gets the group's first frame over before the children exist. No frame is stepped after they
  // are added, so the positions below come from the forced rebuild.
  StepFrames(1);
  RectTransform* a = Child("a", 100, 50);
  RectTransform* b = Child("b", 100, 50);
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  EXPECT_EQ(TopLeft(b), Vector2(100, 0)) << "in the same frame the children were made";
  EXPECT_EQ(TopLeft(a), Vector2(0, 0));
}

TEST_F(LayoutTest, TextReportsItsSize) {
  RectTransform* label = Child("label", 1000, 10);
  auto* text = label->gameObject()->AddComponent<Text>();
  text->fontSize = 40;
  text->SetText("Hello");
  float one = text->preferredWidth();
  EXPECT_GT(one, 40);
  text->SetText("Hello Hello");
  EXPECT_GT(text->preferredWidth(), one * 1.8f);
  float lineHeight = text->preferredHeight();
  // The new width holds one "Hello" but not the pair, which measured more than 1.8 times as wide.
  // The height is read without a frame step, so measuring has to use the current width.
  label->SetSizeDelta({one * 1.2f, 10});  // too narrow for both words
  EXPECT_GT(text->preferredHeight(), lineHeight * 1.8f) << "wrapped onto two lines";
  auto* fitter = label->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  StepFrames(1);
  EXPECT_NEAR(label->size().y, text->preferredHeight(), 0.01f);
}

}  // namespace
}  // namespace engine::ui
