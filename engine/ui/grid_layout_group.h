// Places the children in a grid of equal cells, filled row by row (or column
// by column) from a start corner; the column or row count can be fixed.
#pragma once

#include "engine/ui/layout_group.h"

namespace engine::ui {

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class StartAxis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  const char* TypeName() const override { return "GridLayoutGroup"; }
  /// LayoutGroup's fields and "cellSize", "spacing" ([x, y]), "startCorner", "startAxis",
  /// "constraint" (names), "constraintCount".
  void Deserialize(FieldReader& in) override;

  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Corner startCorner = Corner::UpperLeft;
  StartAxis startAxis = StartAxis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

}  // namespace engine::ui
