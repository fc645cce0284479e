/*
 * Lays children out in equal cells: first it reports the width and height the grid needs, then it
 * sizes the children, then it positions them. The horizontal passes must come before the vertical
 * ones, because a flexible grid derives its row count from the rect's width. Positions on both
 * axes are set in the last pass, when the whole rect is known.
 */
#include "engine/ui/grid_layout_group.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/data/field_reader.h"

namespace engine::ui {

void GridLayoutGroup::Deserialize(FieldReader& in) {
  LayoutGroup::Deserialize(in);
  in.Read("cellSize", cellSize);
  in.Read("spacing", spacing);
  ReadEnumName(in, "startCorner", startCorner, {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"});
  ReadEnumName(in, "startAxis", startAxis, {"Horizontal", "Vertical"});
  ReadEnumName(in, "constraint", constraint, {"Flexible", "FixedColumnCount", "FixedRowCount"});
  in.Read("constraintCount", constraintCount);
  // The layout passes divide by this count.
  if (constraintCount < 1) constraintCount = 1;
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  int n = static_cast<int>(rectChildren().size());
  int minColumns = 0, preferredColumns = 0;
  if (constraint == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = constraintCount;
  } else if (constraint == Constraint::FixedRowCount) {
    // Rounds up to whole columns: 7 children in 3 rows give 2.33, so 3. The small subtraction
    // keeps float error from adding a column when the division is exact.
    minColumns = preferredColumns = static_cast<int>(std::ceil(n / static_cast<float>(constraintCount) - 0.001f));
  } else {
    minColumns = 1;
    // Aims at a square grid: 10 children give a root of 3.16, so 4 columns.
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  }
  // Each column is counted with a gap, so one gap is taken off again: three cells of 100 with
  // spacing 10 need 330 - 10 = 320, plus padding.
  SetLayoutInputForAxis(padding.horizontal() + (cellSize.x + spacing.x) * minColumns - spacing.x,
                        padding.horizontal() + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  int n = static_cast<int>(rectChildren().size());
  int minRows = 0;
  if (constraint == Constraint::FixedColumnCount) {
    minRows = static_cast<int>(std::ceil(n / static_cast<float>(constraintCount) - 0.001f));
  } else if (constraint == Constraint::FixedRowCount) {
    minRows = constraintCount;
  } else {
    float width = rectTransform()->size().x;
    // One spacing is added because the last cell has no gap after it: 320 of free width with cells
    // of 100 and spacing 10 gives 330 / 110 = 3. The 0.001 absorbs rounding when the cells fit
    // exactly.
    int cellCountX = std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                             (cellSize.x + spacing.x))));
    minRows = static_cast<int>(std::ceil(n / static_cast<float>(cellCountX)));
  }
  float minSpace = padding.vertical() + (cellSize.y + spacing.y) * minRows - spacing.y;
  SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() {
  // Sizes first; positions need both axes and are set in the vertical pass.
  for (RectTransform* child : rectChildren()) {
    // With both anchors at one point, the size delta is the child's full size.
    child->SetAnchorMin({0, 1});
    child->SetAnchorMax({0, 1});
    child->SetSizeDelta(cellSize);
  }
}

void GridLayoutGroup::SetLayoutVertical() {
  const auto& children = rectChildren();
  int n = static_cast<int>(children.size());
  // The clamps below also need n to be at least 1.
  if (n == 0) return;
  Vector2 size = rectTransform()->size();
  int cellCountX = 1, cellCountY = 1;
  if (constraint == Constraint::FixedColumnCount) {
    cellCountX = constraintCount;
    // Integer division rounded up: 7 children in 3 columns make 2 full rows and 1 more.
    if (n > cellCountX) cellCountY = n / cellCountX + (n % cellCountX > 0 ? 1 : 0);
  } else if (constraint == Constraint::FixedRowCount) {
    cellCountY = constraintCount;
    if (n > cellCountY) cellCountX = n / cellCountY + (n % cellCountY > 0 ? 1 : 0);
  } else {
    // Cells that take no room would mean dividing by zero or less, so the count is left unbounded
    // here and clamped to the children below.
    cellCountX = cellSize.x + spacing.x <= 0
                     ? INT_MAX
                     : std::max(1, static_cast<int>(std::floor((size.x - padding.horizontal() + spacing.x + 0.001f) /
                                                               (cellSize.x + spacing.x))));
    cellCountY = cellSize.y + spacing.y <= 0
                     ? INT_MAX
                     : std::max(1, static_cast<int>(std::floor((size.y - padding.vertical() + spacing.y + 0.001f) /
                                                               (cellSize.y + spacing.y))));
  }
  // Relies on the order of the Corner values: odd ones are on the right, 2 and above are at the
  // bottom.
  int cornerX = static_cast<int>(startCorner) % 2;
  int cornerY = static_cast<int>(startCorner) / 2;
  int cellsPerMainAxis, actualX, actualY;
  if (startAxis == StartAxis::Horizontal) {
    cellsPerMainAxis = cellCountX;
    // Only cells in use count for alignment: 2 children in a grid with room for 5 columns are
    // aligned as 2 columns.
    actualX = std::clamp(cellCountX, 1, n);
    actualY = std::clamp(cellCountY, 1, static_cast<int>(std::ceil(n / static_cast<float>(cellsPerMainAxis))));
  } else {
    cellsPerMainAxis = cellCountY;
    actualY = std::clamp(cellCountY, 1, n);
    actualX = std::clamp(cellCountX, 1, static_cast<int>(std::ceil(n / static_cast<float>(cellsPerMainAxis))));
  }
  Vector2 required{actualX * cellSize.x + (actualX - 1) * spacing.x, actualY * cellSize.y + (actualY - 1) * spacing.y};
  Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
  for (int i = 0; i < n; ++i) {
    int x, y;
    if (startAxis == StartAxis::Horizontal) {
      x = i % cellsPerMainAxis;
      y = i / cellsPerMainAxis;
    } else {
      x = i / cellsPerMainAxis;
      y = i % cellsPerMainAxis;
    }
    // Mirrors within the used cells: of 3 columns, 0 becomes 2 and 1 stays.
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    SetChildAlongAxis(children[i], 0, start.x + (cellSize.x + spacing.x) * x, cellSize.x);
    SetChildAlongAxis(children[i], 1, start.y + (cellSize.y + spacing.y) * y, cellSize.y);
  }
}

}  // namespace engine::ui
