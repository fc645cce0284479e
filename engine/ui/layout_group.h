// Layout groups place (and may size) their active children: in a row, in a
// column (this file) or in a grid (grid_layout_group.h). They also report the
// size their children need, so a ContentSizeFitter can size the group's rect.
// Layout runs once a frame before raycasts and again before drawing, and on
// demand through LayoutRebuilder::ForceRebuildLayoutImmediate.
#pragma once

#include <vector>

#include "engine/ui/layout_element.h"
#include "engine/ui/text_anchor.h"
#include "engine/ui/ui_fields.h"

namespace engine::ui {

class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutController {
 public:
  /// "padding" [left, right, top, bottom], "childAlignment" (a TextAnchor name).
  void Deserialize(FieldReader& in) override;
  ILayoutElement* layoutElement() override { return this; }
  ILayoutController* layoutController() override { return this; }

  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  /// Places the children along x, then along y (widths first, as heights may depend on them).
  void SetLayoutHorizontal() override = 0;
  void SetLayoutVertical() override = 0;

  void CalculateLayoutInputHorizontal() override;
  float minWidth() const override { return totalMin_[0]; }
  float preferredWidth() const override { return totalPreferred_[0]; }
  float flexibleWidth() const override { return totalFlexible_[0]; }
  float minHeight() const override { return totalMin_[1]; }
  float preferredHeight() const override { return totalPreferred_[1]; }
  float flexibleHeight() const override { return totalFlexible_[1]; }

 protected:
  LayoutGroup() : UIBehaviour(kLayoutGroup) {}
  /// The active children that take part in layout, in order (gathered by CalculateLayoutInputHorizontal).
  const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }
  /// The layout sizes of rectChildren()[i], gathered with it.
  const LayoutElements& childElements(size_t i) const { return childElements_[i]; }
  void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
  float GetAlignmentOnAxis(int axis) const;
  /// Where content of the given size starts along an axis, after padding and alignment.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  /// Puts a child at a position from the parent's left (axis 0) or top (axis 1) edge.
  void SetChildAlongAxis(RectTransform* child, int axis, float pos) const;
  void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) const;

 private:
  std::vector<RectTransform*> rectChildren_;
  std::vector<LayoutElements> childElements_;
  float totalMin_[2] = {0, 0};
  float totalPreferred_[2] = {0, 0};
  float totalFlexible_[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  /// LayoutGroup's fields and "spacing", "childForceExpandWidth", "childForceExpandHeight",
  /// "childControlWidth", "childControlHeight", "reverseArrangement".
  void Deserialize(FieldReader& in) override;

  float spacing = 0;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  /// Whether the group sets its children's sizes (from their layout sizes) or only their positions.
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool reverseArrangement = false;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
  void CalcAlongAxis(int axis);
  void SetChildrenAlongAxis(int axis);

 private:
  void GetChildSizes(size_t index, int axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                     float& flexible) const;
  bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
  const char* TypeName() const override { return "HorizontalLayoutGroup"; }
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override { SetChildrenAlongAxis(0); }
  void SetLayoutVertical() override { SetChildrenAlongAxis(1); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
  const char* TypeName() const override { return "VerticalLayoutGroup"; }
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override { SetChildrenAlongAxis(0); }
  void SetLayoutVertical() override { SetChildrenAlongAxis(1); }
};

}  // namespace engine::ui
