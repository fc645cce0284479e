/*
 * Computes the sizes a row or column needs and then places its children, one axis at a time. The
 * horizontal input pass gathers the children and their layout elements; the later steps for both
 * axes reuse that list, so it has to run first. CalcAlongAxis stores the group's totals, and
 * SetChildrenAlongAxis reads them back to share out the space the rect really has. Both get a
 * child's sizes from GetChildSizes, which keeps measuring and placing in agreement.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>

#include "engine/data/field_reader.h"

namespace engine::ui {
namespace {
float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

void LayoutGroup::Deserialize(FieldReader& in) {
  ReadOffset(in, "padding", padding);
  ReadEnumName(in, "childAlignment", childAlignment, kTextAnchorNames);
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
  // Both vectors are cleared and filled together, because childElements(i) must describe
  // rectChildren()[i]. Clearing before the null check leaves an empty group rather than old
  // pointers.
  rectChildren_.clear();
  childElements_.clear();
  RectTransform* self = rectTransform();
  if (!self) return;
  for (Transform* t : self->children()) {
    if (!t->gameObject()->activeInHierarchy()) continue;
    auto* r = dynamic_cast<RectTransform*>(t);
    if (!r) continue;
    LayoutElements e = LayoutUtility::Gather(r);
    if (e.ignoreLayout) continue;
    rectChildren_.push_back(r);
    childElements_.push_back(e);
  }
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
  totalMin_[axis] = min;
  totalPreferred_[axis] = preferred;
  totalFlexible_[axis] = flexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  return axis == 0 ? HorizontalFraction(childAlignment) : VerticalFractionFromTop(childAlignment);
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
  float available = Axis(rectTransform()->size(), axis);
  // Negative when the content is larger than the rect; the content then overflows according to the
  // alignment. Example: width 200, padding 10 on both sides and content 100 leave 80, so an
  // alignment fraction of 0.5 starts the content at 10 + 40 = 50.
  float surplus = available - required;
  return (axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) const {
  SetChildAlongAxis(child, axis, pos, Axis(child->sizeDelta(), axis));
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) const {
  child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

void HorizontalOrVerticalLayoutGroup::Deserialize(FieldReader& in) {
  LayoutGroup::Deserialize(in);
  in.Read("spacing", spacing);
  in.Read("childForceExpandWidth", childForceExpandWidth);
  in.Read("childForceExpandHeight", childForceExpandHeight);
  in.Read("childControlWidth", childControlWidth);
  in.Read("childControlHeight", childControlHeight);
  in.Read("reverseArrangement", reverseArrangement);
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(size_t index, int axis, bool controlSize, bool forceExpand,
                                                    float& min, float& preferred, float& flexible) const {
  // A child the group does not size counts with its current sizeDelta as both minimum and
  // preferred, so it cannot shrink in the calculation.
  if (!controlSize) {
    min = Axis(rectChildren()[index]->sizeDelta(), axis);
    preferred = min;
    flexible = 0;
  } else {
    const LayoutElements& e = childElements(index);
    min = LayoutUtility::GetMinSize(e, axis);
    preferred = LayoutUtility::GetPreferredSize(e, axis);
    flexible = LayoutUtility::GetFlexibleSize(e, axis);
  }
  // Force expand gives a child at least one share of the surplus, even one whose size is not
  // controlled: its cell grows and the child is aligned inside it.
  if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis) {
  float combinedPadding = axis == 0 ? padding.horizontal() : padding.vertical();
  bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
  // True when the axis runs across the stacking direction: x for a column, y for a row. Sizes
  // across are combined by maximum, sizes along are summed.
  bool alongOtherAxis = vertical_ ^ (axis == 1);
  const auto& children = rectChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    float min, preferred, flexible;
    GetChildSizes(i, axis, controlSize, forceExpand, min, preferred, flexible);
    if (alongOtherAxis) {
      totalMin = std::max(min + combinedPadding, totalMin);
      totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing;
      totalPreferred += preferred + spacing;
      totalFlexible += flexible;
    }
  }
  // The loop added spacing after each child, but it belongs only between them. Three children of
  // 20 with spacing 5 add up to 75 and need 70. An empty group added none, so nothing is taken
  // off.
  if (!alongOtherAxis && !children.empty()) {
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
  float size = Axis(rectTransform()->size(), axis);
  bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float alignmentOnAxis = GetAlignmentOnAxis(axis);
  bool alongOtherAxis = vertical_ ^ (axis == 1);
  const auto& children = rectChildren();
  size_t n = children.size();
  // Reversing changes only the order of placement; the totals do not depend on it.
  auto indexAt = [&](size_t i) { return reverseArrangement ? n - 1 - i : i; };
  if (alongOtherAxis) {
    float innerSize = size - (axis == 0 ? padding.horizontal() : padding.vertical());
    for (size_t i = 0; i < n; ++i) {
      RectTransform* child = children[indexAt(i)];
      float min, preferred, flexible;
      GetChildSizes(indexAt(i), axis, controlSize, forceExpand, min, preferred, flexible);
      // Limits the child to between its minimum and its preferred size, or lets it fill the inner
      // size if it is flexible. With 90 inside the padding, minimum 20 and preferred 50, it gets
      // 50 when flexible is 0 and 90 when it is above 0. The minimum wins even if it overflows.
      float hi = flexible > 0 ? size : preferred;
      float required = innerSize < min ? min : (innerSize > hi ? hi : innerSize);
      float startOffset = GetStartOffset(axis, required);
      if (controlSize) {
        SetChildAlongAxis(child, axis, startOffset, required);
      } else {
        // The child keeps its own size, so it is aligned within the space computed for it.
        float offsetInCell = (required - Axis(child->sizeDelta(), axis)) * alignmentOnAxis;
        SetChildAlongAxis(child, axis, startOffset + offsetInCell);
      }
    }
    return;
  }
  float pos = axis == 0 ? padding.left : padding.top;
  float itemFlexibleMultiplier = 0;
  // These totals were stored by CalcAlongAxis for this same axis and include padding and spacing,
  // so they compare directly with the rect's full size.
  float totalPreferred = axis == 0 ? preferredWidth() : preferredHeight();
  float totalMin = axis == 0 ? minWidth() : minHeight();
  float totalFlexible = axis == 0 ? flexibleWidth() : flexibleHeight();
  float surplus = size - totalPreferred;
  if (surplus > 0) {
    // Without flexible children the block moves as a whole by the alignment. GetStartOffset adds
    // the padding itself, hence the subtraction. Otherwise the surplus is divided per flexible
    // unit: 300 available, 200 preferred and a flexible total of 2 give 50 per unit.
    if (totalFlexible == 0)
      pos = GetStartOffset(axis, totalPreferred - (axis == 0 ? padding.horizontal() : padding.vertical()));
    else if (totalFlexible > 0)
      itemFlexibleMultiplier = surplus / totalFlexible;
  }
  float minMaxLerp = 0;
  // How far the children grow from minimum to preferred: totals of 100 and 200 in a rect of 150
  // give 0.5. Below the total minimum it stays 0 and the children overflow. The test avoids
  // dividing by zero when both totals are equal.
  if (totalMin != totalPreferred) minMaxLerp = Mathf::Clamp01((size - totalMin) / (totalPreferred - totalMin));
  for (size_t i = 0; i < n; ++i) {
    RectTransform* child = children[indexAt(i)];
    float min, preferred, flexible;
    GetChildSizes(indexAt(i), axis, controlSize, forceExpand, min, preferred, flexible);
    float childSize = Mathf::LerpUnclamped(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
    if (controlSize) {
      SetChildAlongAxis(child, axis, pos, childSize);
    } else {
      float offsetInCell = (childSize - Axis(child->sizeDelta(), axis)) * alignmentOnAxis;
      SetChildAlongAxis(child, axis, pos + offsetInCell);
    }
    // Advances by the computed cell, not by the child's own size, which may differ when the group
    // does not control it.
    pos += childSize + spacing;
  }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  // Gathers the children first, since CalcAlongAxis works on that list.
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0);
}
// Uses the children gathered by the horizontal pass, but asks for their heights now, after widths
// have been set.
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1); }

}  // namespace engine::ui
