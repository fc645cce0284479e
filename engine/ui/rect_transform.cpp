/*
 * Works out a rectangle's size and local position from its anchors, pivot, anchored position and
 * size delta. The setters share a pattern: Sync takes in position writes made from outside, a
 * field changes, and Apply recomputes the rectangle and passes a new size down to the children.
 * Sync works the other way round, reading a local position written elsewhere back into the
 * anchored position. The applying_ flag keeps Apply's own write from being taken for an outside
 * one.
 */
#include "engine/ui/rect_transform.h"

#include "engine/data/field_reader.h"
#include "engine/ui/ui_behaviour.h"

namespace engine::ui {
namespace {
float Get(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void Put(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
}  // namespace

void RectTransform::Deserialize(FieldReader& in) {
  in.Read("anchorMin", anchorMin_);
  in.Read("anchorMax", anchorMax_);
  in.Read("pivot", pivot_);
  in.Read("anchoredPosition", anchoredPosition_);
  in.Read("sizeDelta", sizeDelta_);
  Vector2 v;
  // The offsets come last because they adjust the size and position read above and depend on the
  // pivot.
  if (in.Has("offsetMin")) {
    v = offsetMin();
    in.Read("offsetMin", v);
    Vector2 d = v - offsetMin();
    sizeDelta_ -= d;
    anchoredPosition_ += Vector2{d.x * (1 - pivot_.x), d.y * (1 - pivot_.y)};
  }
  if (in.Has("offsetMax")) {
    v = offsetMax();
    in.Read("offsetMax", v);
    Vector2 d = v - offsetMax();
    sizeDelta_ += d;
    anchoredPosition_ += Vector2{d.x * pivot_.x, d.y * pivot_.y};
  }
  Apply();
}

RectTransform* RectTransform::parentRect() const {
  // Asked for on every layout step: cast once per parent, not per call.
  Transform* p = parent();
  if (p != castParent_) {
    castParent_ = p;
    parentRect_ = dynamic_cast<RectTransform*>(p);
  }
  return parentRect_;
}

// The point the anchored position counts from, relative to the parent's pivot: the parent's
// lower-left corner plus the anchor fraction at this rect's own pivot. For a parent 200 wide with
// pivot 0.5, anchors 0 and 1 and own pivot 0.25, x is -100 + 50 = -50. Without a RectTransform
// parent it is the origin.
Vector2 RectTransform::AnchorReference() const {
  const RectTransform* p = parentRect();
  if (!p) return {};
  Vector2 ps = p->size_;
  Vector2 pp = p->pivot_;
  float ax = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
  float ay = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
  return {-pp.x * ps.x + ps.x * ax, -pp.y * ps.y + ps.y * ay};
}

void RectTransform::Apply() {
  // Recorded first, so that a Sync reached from the steps below does not take this for a new
  // reparenting.
  lastParent_ = parent();
  synced_ = true;
  RectTransform* p = parentRect();
  // The size below and AnchorReference read the parent's cached size_, so it has to be current by
  // now.
  if (p) p->Sync();
  Vector2 ps = p ? p->size_ : Vector2{};
  // A parent 200 wide with anchors 0 and 1 and a size delta of -20 gives 180. Where the anchors
  // coincide, the size is the size delta alone.
  Vector2 newSize{ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x, ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  bool resized = !(newSize == size_);
  size_ = newSize;
  Vector2 ref = AnchorReference();
  // Starts from the present value because only x and y are laid out; z stays as it was set.
  Vector3 local = localPosition();
  local.x = ref.x + anchoredPosition_.x;
  local.y = ref.y + anchoredPosition_.y;
  appliedLocal_ = local;
  if (!(local == localPosition())) {
    applying_ = true;
    SetLocalPosition(local);
    applying_ = false;
  }
  // A mere move needs no word to the children, whose local positions are relative to this rect;
  // their layout depends on its size.
  if (resized) NotifyChildren();
}

void RectTransform::NotifyChildren() {
  for (Transform* child : children())
    if (auto* r = dynamic_cast<RectTransform*>(child)) r->ParentResized();
}

void RectTransform::ParentResized() { Apply(); }

void RectTransform::Sync() {
  if (applying_) return;
  if (!synced_ || parent() != lastParent_) {
    // Reparented. A changed local position means the world position was kept
    // (SetParent's default): the anchored position follows it. An unchanged one
    // means the local values were kept: the anchored position stays.
    if (synced_ && !(localPosition() == appliedLocal_)) {
      // Taking off the new parent's reference lets the Apply below arrive at the local position
      // already there, provided the parent's size_ is current.
      lastParent_ = parent();
      Vector2 ref = AnchorReference();
      anchoredPosition_ = {localPosition().x - ref.x, localPosition().y - ref.y};
    }
    Apply();
    return;
  }
  Vector3 local = localPosition();
  // With a reference x of -50, a tween that writes a local x of -30 makes the anchored x 20. The
  // size does not depend on it, so no Apply is needed.
  if (!(local == appliedLocal_)) {
    Vector2 ref = AnchorReference();
    anchoredPosition_ = {local.x - ref.x, local.y - ref.y};
    appliedLocal_ = local;
  }
}

void RectTransform::OnTransformChanged() {
  if (!applying_) Sync();
}

void RectTransform::SetAnchorMin(Vector2 v) {
  // Must come before Apply, which rebuilds the local position from anchoredPosition_ and would
  // overwrite a direct write not yet read back. The other setters rely on the same order.
  Sync();
  if (v == anchorMin_) return;
  anchorMin_ = v;
  Apply();
}

void RectTransform::SetAnchorMax(Vector2 v) {
  Sync();
  if (v == anchorMax_) return;
  anchorMax_ = v;
  Apply();
}

// The anchored position is kept, so the rectangle itself shifts: 100 wide at 0 with coinciding
// anchors, going from pivot 0.5 to 0 moves its left edge from -50 to 0.
void RectTransform::SetPivot(Vector2 v) {
  Sync();
  if (v == pivot_) return;
  pivot_ = v;
  Apply();
  NotifyChildren();  // their anchor reference points moved even if the size did not
}

Vector2 RectTransform::anchoredPosition() const {
  // Even this const read may lay out the rect and its children, if something changed since the
  // last Sync.
  const_cast<RectTransform*>(this)->Sync();
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
  Sync();
  if (v == anchoredPosition_) return;
  anchoredPosition_ = v;
  Apply();
}

void RectTransform::SetSizeDelta(Vector2 v) {
  Sync();
  if (v == sizeDelta_) return;
  sizeDelta_ = v;
  Apply();
}

Vector2 RectTransform::offsetMin() const {
  Vector2 ap = anchoredPosition();
  return {ap.x - sizeDelta_.x * pivot_.x, ap.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
  Vector2 ap = anchoredPosition();
  return {ap.x + sizeDelta_.x * (1 - pivot_.x), ap.y + sizeDelta_.y * (1 - pivot_.y)};
}

// Moves the lower-left corner and leaves the upper-right one in place. At position 0, size 100 and
// pivot 0.5, raising x from -50 to -40 gives width 90 and position 5, and the right edge stays at
// 5 + 45 = 50.
void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 d = v - offsetMin();
  if (d == Vector2{}) return;
  sizeDelta_ -= d;
  anchoredPosition_ += Vector2{d.x * (1 - pivot_.x), d.y * (1 - pivot_.y)};
  Apply();
}

// The mirror case: the lower-left corner stays, so the position moves by the pivot's share of the
// change.
void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 d = v - offsetMax();
  if (d == Vector2{}) return;
  sizeDelta_ += d;
  anchoredPosition_ += Vector2{d.x * pivot_.x, d.y * pivot_.y};
  Apply();
}

Vector2 RectTransform::size() const {
  const_cast<RectTransform*>(this)->Sync();
  return size_;
}

Rect RectTransform::rect() const {
  Vector2 s = size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float value) {
  int a = static_cast<int>(axis);
  const RectTransform* p = parentRect();
  Vector2 ps = p ? p->size() : Vector2{};
  Vector2 sd = sizeDelta_;
  // Apply's size formula solved for the size delta: for 150 in a parent 200 wide with anchors 0
  // and 0.5, it is 150 - 100 = 50.
  Put(sd, a, value - Get(ps, a) * (Get(anchorMax_, a) - Get(anchorMin_, a)));
  SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float value) {
  Sync();
  int a = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  bool end = edge == Edge::Top || edge == Edge::Right;
  float anchor = end ? 1.0f : 0.0f;
  Vector2 amin = anchorMin_, amax = anchorMax_, sd = sizeDelta_, ap = anchoredPosition_;
  Put(amin, a, anchor);
  Put(amax, a, anchor);
  Put(sd, a, value);
  float p = Get(pivot_, a);
  // The position runs from the edge to the pivot. For size 100, inset 10 and pivot 0.5 it is 10 +
  // 50 = 60 from the left edge, and -60 from the right one.
  Put(ap, a, end ? -inset - value * (1 - p) : inset + value * p);
  if (amin == anchorMin_ && amax == anchorMax_ && sd == sizeDelta_ && ap == anchoredPosition_) return;
  anchorMin_ = amin;
  anchorMax_ = amax;
  sizeDelta_ = sd;
  anchoredPosition_ = ap;
  Apply();
}

const std::vector<UIBehaviour*>& RectTransform::uiBehaviours() const {
  const auto& components = gameObject()->components();
  // A component added, removed, replaced or moved in the order breaks the match and has the lists
  // rebuilt.
  bool same = components.size() == seenRaw_.size();
  for (size_t i = 0; same && i < components.size(); ++i) same = components[i]->life().get() == seenRaw_[i];
  if (same) return uiBehaviours_;
  seen_.clear();
  seenRaw_.clear();
  uiBehaviours_.clear();
  for (const auto& c : components) {
    seen_.push_back(c->life());
    seenRaw_.push_back(c->life().get());
    if (c.get() == this) continue;
    if (auto* b = dynamic_cast<UIBehaviour*>(c.get())) uiBehaviours_.push_back(b);
  }
  return uiBehaviours_;
}

std::array<Vector3, 4> RectTransform::localCorners() const {
  Rect r = rect();
  return {Vector3{r.x, r.y, 0}, Vector3{r.x, r.y + r.height, 0}, Vector3{r.x + r.width, r.y + r.height, 0},
          Vector3{r.x + r.width, r.y, 0}};
}

std::array<Vector3, 4> RectTransform::worldCorners() const {
  std::array<Vector3, 4> c = localCorners();
  const Matrix4& m = localToWorldMatrix();
  for (Vector3& p : c) p = m.MultiplyPoint(p);
  return c;
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  auto c = worldCorners();
  for (int i = 0; i < 4; ++i) out[i] = c[i];
}

void RectTransform::GetLocalCorners(Vector3 out[4]) const {
  auto c = localCorners();
  for (int i = 0; i < 4; ++i) out[i] = c[i];
}

}  // namespace engine::ui
