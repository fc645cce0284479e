/*
 * Converts between a value in a range, the anchors of the fill and handle, and a pointer position.
 * Presses and drags become a fraction of the track, then a value, and end in Set, which clamps,
 * stores, updates the visuals and notifies on a change. A press on the handle stores the grab
 * offset that later drags subtract, so the press has to come before the drag.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/data/field_reader.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/ui_fields.h"

namespace engine::ui {
namespace {
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

void Slider::Deserialize(FieldReader& in) {
  Selectable::Deserialize(in);
  in.Read("minValue", min_);
  in.Read("maxValue", max_);
  in.Read("wholeNumbers", whole_);
  in.Read("value", value_);
  ReadEnumName(in, "direction", direction, {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});
  in.Ref("fillRect", fillRect);
  in.Ref("handleRect", handleRect);
}

void Slider::Awake() {
  Selectable::Awake();
  // Clamped here rather than while reading, once both limits and the rounding flag are known;
  // listeners are not told.
  value_ = ClampValue(value_);
}

// Code that builds a slider sets its fill and handle after Awake.
void Slider::Start() { UpdateVisuals(); }

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Slider::SetMinValue(float v) {
  min_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
  // Set returns early when the value still fits, yet its fraction has changed: 5 in 0 to 10 sits
  // at 0.5, and at 0.25 after the maximum becomes 20.
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
  whole_ = on;
  Set(value_, true);
  UpdateVisuals();
}

float Slider::ClampValue(float v) const {
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = Mathf::Clamp(v, lo, hi);
  if (whole_) v = std::round(v);
  return v;
}

float Slider::value() const { return ClampValue(value_); }

float Slider::normalizedValue() const {
  if (Mathf::Approximately(min_, max_)) return 0;
  return Mathf::InverseLerp(min_, max_, value());
}

void Slider::SetNormalizedValue(float f) { SetValue(Mathf::Lerp(min_, max_, f)); }

void Slider::Set(float v, bool notify) {
  float next = ClampValue(v);
  // Compared after clamping, so asking for 12 on a slider already at its maximum of 10 notifies
  // nobody.
  if (next == value_) return;
  value_ = next;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  int a = axis();
  if (RectTransform* fill = fillRect.get()) {
    Vector2 amin{0, 0}, amax{1, 1};
    Image* img = fill->gameObject()->GetComponent<Image>();
    if (img && img->type == Image::Type::Filled) {
      img->fillAmount = n;
    } else if (reverse()) {
      At(amin, a) = 1 - n;
    } else {
      At(amax, a) = n;
    }
    fill->SetAnchorMin(amin);
    fill->SetAnchorMax(amax);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 amin{0, 0}, amax{1, 1};
    // Both anchors meet at one point along the axis (a fraction of 0.3 gives 0.3, or 0.7 when
    // reversed) and span the parent across it.
    At(amin, a) = At(amax, a) = reverse() ? 1 - n : n;
    handle->SetAnchorMin(amin);
    handle->SetAnchorMax(amax);
  }
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
  RectTransform* area = handleRect ? handleRect->parentRect() : nullptr;
  if (!area && fillRect) area = fillRect->parentRect();
  if (!area) return;
  Rect r = area->rect();
  Vector2 size{r.width, r.height};
  int a = axis();
  if (At(size, a) <= 0) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, eventData.position, local)) return;
  // Makes the point relative to the rect's corner. On a track 200 wide, a pointer 150 in with a
  // grab offset of 10 gives 140 / 200 = 0.7, or 0.3 when reversed.
  local -= Vector2{r.x, r.y};
  local -= offset_;
  float f = Mathf::Clamp01(At(local, a) / At(size, a));
  SetNormalizedValue(reverse() ? 1 - f : f);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
  if (!IsActive() || !IsInteractable()) return;
  Selectable::OnPointerDown(eventData);
  offset_ = {};
  Vector2 local;
  if (handleRect && RectTransformUtility::RectangleContainsScreenPoint(handleRect.get(), eventData.position) &&
      RectTransformUtility::ScreenPointToLocalPointInRectangle(handleRect.get(), eventData.position, local)) {
    offset_ = local;  // grabbed off-centre: the handle does not jump
  } else {
    UpdateDrag(eventData);
  }
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& eventData) {
  // Tested on each drag event, so a slider made non-interactable in mid-drag stops following.
  if (!IsActive() || !IsInteractable()) return;
  UpdateDrag(eventData);
}

}  // namespace engine::ui
