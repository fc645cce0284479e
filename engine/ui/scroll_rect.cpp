/*
 * Moves a content rect inside a view rect by dragging, gliding and springing back, and reports
 * where it stands. UpdateBounds measures both in the view's local space, and CalculateOffset tells
 * from those bounds how far the content must move to be back within its ends. Drag events place
 * the content directly; LateUpdate gathers velocity from that movement while the drag lasts and
 * spends it afterwards. LateUpdate also raises onValueChanged, by comparing with the values
 * UpdatePrevData kept.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>
#include <limits>

#include "engine/core/time.h"
#include "engine/data/field_reader.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/ui_fields.h"

namespace engine::ui {
namespace {
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far a drag past the end moves the content: less and less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  // The result stays below viewSize. In a view of 100, a pull of 100 past the end gives (1 - 1 /
  // 1.55) * 100, about 35.5.
  float s = overStretching < 0 ? -1.0f : 1.0f;
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * s;
}

// A critically damped spring towards the target (the usual smooth-damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps the division below finite when smoothTime is zero.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float original = target;
  target = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // Beyond the target, the value is set right on it, so the spring does not overshoot.
  if ((original - current > 0) == (out > original)) {
    out = original;
    velocity = dt > 0 ? (out - original) / dt : 0;
  }
  return out;
}
}  // namespace

void ScrollRect::Deserialize(FieldReader& in) {
  in.Ref("content", content);
  in.Ref("viewport", viewport);
  in.Read("horizontal", horizontal);
  in.Read("vertical", vertical);
  ReadEnumName(in, "movementType", movementType, {"Unrestricted", "Elastic", "Clamped"});
  in.Read("elasticity", elasticity);
  in.Read("inertia", inertia);
  in.Read("decelerationRate", decelerationRate);
}

// Makes the next LateUpdate only record the current values, so enabling raises no change event by
// itself.
void ScrollRect::OnEnable() { hasPrev_ = false; }

void ScrollRect::OnDisable() {
  // Ends a running drag: further OnDrag calls do nothing until another OnBeginDrag.
  dragging_ = false;
  velocity = {};
}

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return rectTransform();
}

void ScrollRect::UpdateBounds() {
  RectTransform* view = viewRect();
  RectTransform* c = content.get();
  if (!view) return;
  Rect vr = view->rect();
  viewBounds_ = {{vr.x, vr.y}, {vr.x + vr.width, vr.y + vr.height}};
  if (!c) {
    contentBounds_ = {};
    return;
  }
  // Taking the extremes of all four transformed corners gives an upright box in the view's space,
  // even for scaled or rotated content.
  Matrix4 toView = view->worldToLocalMatrix() * c->localToWorldMatrix();
  Vector2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vector2 hi{-lo.x, -lo.y};
  for (const Vector3& corner : c->localCorners()) {
    Vector3 p = toView.MultiplyPoint(corner);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // Content smaller than the view counts as filling it, placed by its pivot,
  // so it neither scrolls nor springs.
  Vector2 size = hi - lo, centre = (lo + hi) * 0.5f;
  Vector2 excess = viewBounds_.size() - size;
  Vector2 pivot = c->pivot();
  for (int a = 0; a < 2; ++a)
    if (At(excess, a) > 0) {
      // In a view from -50 to 50, content from 10 to 50 with pivot 1 has an excess of 60: its
      // centre goes from 30 to 0 and its size to 100, so it matches the view exactly.
      At(centre, a) -= At(excess, a) * (At(pivot, a) - 0.5f);
      At(size, a) = At(viewBounds_.size(), a);
    }
  contentBounds_ = {centre - size * 0.5f, centre + size * 0.5f};
}

// Gives the correction needed after moving by delta, or zero on an axis within its ends or not
// scrolled. With a view from 0 to 100 and content from -20 to 200, a delta of 30 puts the lower
// end at 10, so the offset is -10.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset{};
  if (movementType == MovementType::Unrestricted) return offset;
  Vector2 lo = contentBounds_.min, hi = contentBounds_.max;
  for (int a = 0; a < 2; ++a) {
    if (!(a == 0 ? horizontal : vertical)) continue;
    float l = At(lo, a) + At(delta, a), h = At(hi, a) + At(delta, a);
    // The slack keeps rounding errors from counting as an overrun, which would start the spring.
    if (l > At(viewBounds_.min, a) + 0.001f)
      At(offset, a) = At(viewBounds_.min, a) - l;
    else if (h < At(viewBounds_.max, a) - 0.001f)
      At(offset, a) = At(viewBounds_.max, a) - h;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = content.get();
  if (!c) return;
  Vector2 now = c->anchoredPosition();
  if (!horizontal) position.x = now.x;
  if (!vertical) position.y = now.y;
  if (position == now) return;
  c->SetAnchoredPosition(position);
  // The stored bounds must follow the move, since LateUpdate compares them with the previous ones.
  UpdateBounds();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) { velocity = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  if (!IsActive() || !content) return;
  UpdateBounds();
  pointerStartLocalCursor_ = {};
  RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position, pointerStartLocalCursor_);
  // OnDrag works from this start and the cursor's start, not from step to step, so errors do not
  // add up and the content stays with the pointer.
  contentStartPosition_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  if (!dragging_ || !IsActive() || !content) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position, local)) return;
  UpdateBounds();
  Vector2 position = contentStartPosition_ + (local - pointerStartLocalCursor_);
  // contentBounds_ describes where the content is now, so the delta is counted from there and not
  // from the drag's start.
  Vector2 offset = CalculateOffset(position - content->anchoredPosition());
  position += offset;
  // The offset has put the content right at the end; this gives part of the overrun back. An
  // offset of -100 in a view of 100 leaves it about 35.5 past the end.
  if (movementType == MovementType::Elastic) {
    for (int a = 0; a < 2; ++a)
      if (At(offset, a) != 0) At(position, a) -= RubberDelta(At(offset, a), At(viewBounds_.size(), a));
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) { dragging_ = false; }

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  UpdateBounds();
  float dt = Time::unscaledDeltaTime();
  Vector2 offset = CalculateOffset({});
  if (!dragging_ && dt > 0 && (!(offset == Vector2{}) || !(velocity == Vector2{}))) {
    Vector2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      // Springing back goes before gliding and works without inertia.
      if (movementType == MovementType::Elastic && At(offset, a) != 0) {
        float speed = At(velocity, a);
        At(position, a) = SmoothDamp(At(position, a), At(position, a) + At(offset, a), speed, elasticity, dt);
        if (std::fabs(speed) < 1) speed = 0;
        At(velocity, a) = speed;
      } else if (inertia) {
        // decelerationRate is the share of speed left after one second, whatever the frame rate:
        // at 0.25, half the speed is left after half a second.
        At(velocity, a) *= std::pow(decelerationRate, dt);
        // Without a cut-off the speed would shrink for a long time and keep the content creeping.
        if (std::fabs(At(velocity, a)) < 1) At(velocity, a) = 0;
        At(position, a) += At(velocity, a) * dt;
      } else {
        At(velocity, a) = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      offset = CalculateOffset(position - c->anchoredPosition());
      position += offset;
      // Stopped by an end: no speed left against it.
      for (int a = 0; a < 2; ++a)
        if (At(offset, a) != 0) At(velocity, a) = 0;
    }
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0) {
    Vector2 fresh = (c->anchoredPosition() - prevPosition_) / dt;
    // Blends instead of replacing: at a dt of 0.02 the new speed weighs a fifth, so one jerky
    // frame does not decide the glide. Holding still before letting go drains the speed.
    velocity = Vector2::Lerp(velocity, fresh, dt * 10);
  }
  if (!hasPrev_) {
    UpdatePrevData();
    hasPrev_ = true;
    return;
  }
  // The bounds are compared too, so resizing the view or the content also raises the event.
  if (!(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
      !(c->anchoredPosition() == prevPosition_)) {
    // Saved before the call, so a move made by a listener shows up as a change in the next
    // LateUpdate.
    UpdatePrevData();
    onValueChanged.Invoke(normalizedPosition());
  }
}

void ScrollRect::UpdatePrevData() {
  prevPosition_ = content ? content->anchoredPosition() : Vector2{};
  prevViewBounds_ = viewBounds_;
  prevContentBounds_ = contentBounds_;
}

// 0 where the lower ends meet, 1 where the upper ends do. Content of 300 in a view of 100,
// reaching 50 below it, gives 50 / 200 = 0.25.
float ScrollRect::NormalizedAxis(int axis) {
  UpdateBounds();
  float cs = At(contentBounds_.size(), axis), vs = At(viewBounds_.size(), axis);
  // Content that fits leaves no range to divide by, so the answer is just 0 or 1.
  if (cs <= vs || Mathf::Approximately(cs, vs))
    return At(viewBounds_.min, axis) > At(contentBounds_.min, axis) ? 1.0f : 0.0f;
  return (At(viewBounds_.min, axis) - At(contentBounds_.min, axis)) / (cs - vs);
}

float ScrollRect::horizontalNormalizedPosition() { return NormalizedAxis(0); }
float ScrollRect::verticalNormalizedPosition() { return NormalizedAxis(1); }
Vector2 ScrollRect::normalizedPosition() { return {NormalizedAxis(0), NormalizedAxis(1)}; }

void ScrollRect::SetNormalizedPosition(Vector2 v) {
  SetNormalizedAxis(v.x, 0);
  SetNormalizedAxis(v.y, 1);
}

void ScrollRect::SetNormalizedAxis(float value, int axis) {
  RectTransform* c = content.get();
  if (!c) return;
  UpdateBounds();
  float hidden = At(contentBounds_.size(), axis) - At(viewBounds_.size(), axis);
  // The inverse of NormalizedAxis: a value of 0.25 with 200 hidden puts the content's lower end 50
  // below the view's.
  float targetMin = At(viewBounds_.min, axis) - value * hidden;
  float move = targetMin - At(contentBounds_.min, axis);
  if (std::fabs(move) <= 0.01f) return;
  Vector2 p = c->anchoredPosition();
  At(p, axis) += move;
  // Written directly and not through SetContentAnchoredPosition, so an axis with scrolling
  // switched off can be set as well.
  c->SetAnchoredPosition(p);
  At(velocity, axis) = 0;
  UpdateBounds();
}

}  // namespace engine::ui
