/*
 * Checks how a rect's size and position follow from its anchors, pivot, size delta and parent, and
 * how writing one of these values changes the others. A table of cases covers placement before and
 * after the parent grows; the single tests cover offsets, edge insets, local position writes and
 * reparenting. No test steps a frame, so each getter must give the new result right after a
 * setter, on the parent as well as on the child.
 */
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui {
namespace {

using testing::UITest;

// Callers also pass three-component positions and corners, of which only x and y are compared. The
// tolerance leaves room for float rounding.
void ExpectNear(Vector2 actual, Vector2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// One row of the table: the inputs, then the results for both parent sizes. Size is the anchor
// span times the parent's size, plus sizeDelta: Stretch gives 400 - 20 by 200 - 40. The local
// position is measured from the parent's pivot: for TopRightCorner the anchor lies at (200, 100),
// and adding (-10, -10) gives (190, 90). Under the grown parent the anchor is at (300, 150), so
// the result is (290, 140).
struct LayoutCase {
  const char* name;
  Vector2 parentPivot;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Vector2 size, local;            // under a 400 x 200 parent
  Vector2 sizeAfter, localAfter;  // after the parent grows to 600 x 300
};

class RectLayoutTest : public UITest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayoutTest, PlacesByAnchorsAndPivotAndFollowsTheParent) {
  const LayoutCase& c = GetParam();
  RectTransform* parent = RectOf(GameObject::CreateWith<RectTransform>("parent"));
  parent->SetPivot(c.parentPivot);
  // This parent has no rect above it, so its size delta is its size.
  parent->SetSizeDelta({400, 200});
  RectTransform* child = RectOf(GameObject::CreateWith<RectTransform>("child", parent));
  child->SetAnchorMin(c.anchorMin);
  child->SetAnchorMax(c.anchorMax);
  child->SetPivot(c.pivot);
  child->SetSizeDelta(c.sizeDelta);
  child->SetAnchoredPosition(c.anchoredPosition);

  ExpectNear(child->size(), c.size, "size");
  ExpectNear(child->localPosition(), c.local, "local position");
  Rect r = child->rect();
  // With a pivot of (1, 1) and a size of 50 x 50, the rect starts at (-50, -50).
  ExpectNear({r.x, r.y}, {-c.pivot.x * c.size.x, -c.pivot.y * c.size.y}, "rect origin is relative to the pivot");

  // Only the parent is written; the child has to follow through its anchors.
  parent->SetSizeDelta({600, 300});
  ExpectNear(child->size(), c.sizeAfter, "size after resize");
  ExpectNear(child->localPosition(), c.localAfter, "local position after resize");
  ExpectNear(child->anchoredPosition(), c.anchoredPosition, "anchored position is kept");
}

// The last case moves the parent's pivot to its lower-left corner, so the same centre anchor reads
// as (200, 100) instead of (0, 0). The lambda turns each name into part of the test's name, so
// names must be unique and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(
    Anchors, RectLayoutTest,
    ::testing::Values(
        LayoutCase{"Centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50},
                   {100, 50}, {10, 20}, {100, 50}, {10, 20}},
        LayoutCase{"TopRightCorner", {0.5f, 0.5f}, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50},
                   {50, 50}, {190, 90}, {50, 50}, {290, 140}},
        LayoutCase{"BottomLeftCorner", {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {5, 5}, {50, 50},
                   {50, 50}, {-195, -95}, {50, 50}, {-295, -145}},
        LayoutCase{"Stretch", {0.5f, 0.5f}, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40},
                   {380, 160}, {0, 0}, {580, 260}, {0, 0}},
        LayoutCase{"TopEdgeStrip", {0.5f, 0.5f}, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30},
                   {400, 30}, {0, 100}, {600, 30}, {0, 150}},
        LayoutCase{"CentreOfParentPivotedBottomLeft", {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                   {10, 10}, {10, 10}, {200, 100}, {10, 10}, {300, 150}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(UITest, OffsetsAndSizeWithCurrentAnchors) {
  RectTransform* parent = RectOf(GameObject::CreateWith<RectTransform>("parent"));
  parent->SetSizeDelta({400, 200});
  RectTransform* child = RectOf(GameObject::CreateWith<RectTransform>("child", parent));
  child->SetAnchorMin({0, 0});
  child->SetAnchorMax({1, 1});
  child->SetSizeDelta({0, 0});

  // Offsets are distances from the anchors to the rect's corners, so the size is 400 - 10 - 30 by
  // 200 - 20 - 40. The parent is centred on the origin, which puts the lower-left corner at -200 +
  // 10, -100 + 20 and the upper-right one at 200 - 30, 100 - 40.
  child->SetOffsetMin({10, 20});
  child->SetOffsetMax({-30, -40});
  ExpectNear(child->size(), {360, 140}, "size from offsets");
  ExpectNear(child->offsetMin(), {10, 20}, "offsetMin reads back");
  ExpectNear(child->offsetMax(), {-30, -40}, "offsetMax reads back");
  Vector3 corners[4];
  child->GetWorldCorners(corners);
  ExpectNear(corners[0], {-190, -80}, "bottom-left corner inset by offsetMin");
  ExpectNear(corners[2], {170, 60}, "top-right corner inset by offsetMax");

  // The anchors stay stretched, so the wanted width is reached through the size delta: 100 - 400 =
  // -300.
  child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
  EXPECT_FLOAT_EQ(child->size().x, 100);
  EXPECT_FLOAT_EQ(child->sizeDelta().x, -300) << "the anchors still span the parent's width";
}

TEST_F(UITest, InsetFromParentEdgeAnchorsToThatEdge) {
  RectTransform* parent = RectOf(GameObject::CreateWith<RectTransform>("parent"));
  parent->SetSizeDelta({400, 200});
  RectTransform* child = RectOf(GameObject::CreateWith<RectTransform>("child", parent));
  // Each call settles one axis, and the second must leave the first alone. The top edge is at 100
  // - 30 = 70 and the bottom at 70 - 50 = 20; the left is at -200 + 10 = -190 and the right at
  // -190 + 80 = -110.
  child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 30, 50);
  child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 10, 80);
  auto c = child->worldCorners();
  ExpectNear(c[1], {-190, 70}, "top-left corner 10 from the left, 30 from the top");
  ExpectNear(c[3], {-110, 20}, "bottom-right corner");
}

TEST_F(UITest, LocalPositionWritesMoveTheAnchoredPosition) {
  RectTransform* parent = RectOf(GameObject::CreateWith<RectTransform>("parent"));
  parent->SetSizeDelta({400, 200});
  RectTransform* child = RectOf(GameObject::CreateWith<RectTransform>("child", parent));
  child->SetAnchorMin({1, 1});
  child->SetAnchorMax({1, 1});
  // The anchor is the parent's upper-right corner at (200, 100), so (150, 60) lies (-50, -40) from
  // it. That offset is what survives the resize: (300, 150) less (50, 40) is (250, 110).
  child->SetLocalPosition({150, 60, 0});  // as a tween moving the local position does
  ExpectNear(child->anchoredPosition(), {-50, -40}, "anchored position follows");
  parent->SetSizeDelta({600, 300});
  ExpectNear(child->localPosition(), {250, 110}, "and stays anchored to the corner");
}

TEST_F(UITest, ReparentingKeepsLocalValuesOrTheWorldPosition) {
  RectTransform* a = RectOf(GameObject::CreateWith<RectTransform>("a"));
  a->SetSizeDelta({400, 200});
  RectTransform* b = RectOf(GameObject::CreateWith<RectTransform>("b"));
  b->SetSizeDelta({100, 100});
  b->SetLocalPosition({1000, 0, 0});
  RectTransform* child = RectOf(GameObject::CreateWith<RectTransform>("child", a));
  child->SetAnchorMin({0, 0});
  child->SetAnchorMax({0, 0});
  child->SetAnchoredPosition({10, 10});

  // The lower-left corner of b is (-50, -50) from its centre, so an anchored position of (10, 10)
  // lands at (-40, -40).
  child->SetParent(b, false);
  ExpectNear(child->anchoredPosition(), {10, 10}, "local values kept");
  ExpectNear(child->localPosition(), {-40, -40}, "placed by the new parent's rect");

  Vector3 world = child->position();
  // With b at x 1000 the child is at (960, -40) in the world. Measured from a's lower-left corner
  // at (-200, -100), that is (1160, 60).
  child->SetParent(a, true);
  ExpectNear(child->position(), world, "world position kept");
  ExpectNear(child->anchoredPosition(), {1160, 60}, "anchored position follows the kept world position");
}

}  // namespace
}  // namespace engine::ui
