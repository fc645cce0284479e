/*
 * Resizes its own rect, one axis at a time, to the minimum or preferred size that LayoutUtility
 * reports for it.
 */
#include "engine/ui/content_size_fitter.h"

#include "engine/data/field_reader.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/ui_fields.h"

namespace engine::ui {

void ContentSizeFitter::Deserialize(FieldReader& in) {
  ReadEnumName(in, "horizontalFit", horizontalFit, {"Unconstrained", "MinSize", "PreferredSize"});
  ReadEnumName(in, "verticalFit", verticalFit, {"Unconstrained", "MinSize", "PreferredSize"});
}

void ContentSizeFitter::Fit(int axis) {
  FitMode mode = axis == 0 ? horizontalFit : verticalFit;
  RectTransform* rt = rectTransform();
  // An unconstrained axis keeps the size it has.
  if (mode == FitMode::Unconstrained || !rt) return;
  float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
  // Set through the current anchors, so the anchors stay as they are.
  rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

}  // namespace engine::ui
