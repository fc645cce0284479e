/*
 * Turns a graphic's local shapes into window pixels for the render device, and works out the tint
 * that fades over time. The draw methods multiply their colour by the context's tint and return
 * early when there is no device, nothing to cover or no alpha left. A fade is stored as two
 * colours, a start time and a duration; the tint is computed from the clock whenever it is asked
 * for, so no update step is needed.
 */
#include "engine/ui/graphic.h"

#include <cmath>

#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/data/field_reader.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_context.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

UIDrawContext::UIDrawContext(RenderContext& render, const Camera* camera, const Matrix4& world, Color tint)
    : render_(render), camera_(camera), world_(world), tint_(tint), screenHeight_(render.surfaceSize().y) {}

RenderDevice* UIDrawContext::device() const { return render_.device(); }

Vector2 UIDrawContext::ToWindow(Vector2 local) const {
  Vector3 w = world_.MultiplyPoint({local.x, local.y, 0});
  if (camera_) w = camera_->WorldToScreenPoint(w);
  // Flips y from bottom-up to top-down: on a surface 1080 high, 1000 becomes 80.
  return {w.x, static_cast<float>(screenHeight_) - w.y};
}

float UIDrawContext::pixelsPerUnit() const {
  // Measuring between two mapped points keeps the result right when the canvas is rotated.
  Vector2 a = ToWindow({0, 0}), b = ToWindow({1, 0});
  return Vector2::Distance(a, b);
}

void UIDrawContext::DrawRect(Sprite* sprite, const Rect& r, Rect uv, Color color) {
  RenderDevice* d = device();
  if (!d || r.width == 0 || r.height == 0) return;
  const Texture* texture = sprite ? render_.TextureOf(*sprite) : nullptr;
  // Going on with a null texture would draw a filled rectangle where the picture belongs.
  if (sprite && !texture) return;
  Color c = color * tint_;
  if (c.a <= 0) return;
  // Top-left, top-right, bottom-right, bottom-left in local space, where y points up.
  std::array<Vector2, 4> corners{ToWindow({r.x, r.y + r.height}), ToWindow({r.x + r.width, r.y + r.height}),
                                 ToWindow({r.x + r.width, r.y}), ToWindow({r.x, r.y})};
  d->DrawQuad(texture, corners, uv, c);
}

void UIDrawContext::DrawTexture(const Texture* texture, const Rect& r, Rect uv, Color color) {
  RenderDevice* d = device();
  if (!d || !texture || r.width == 0 || r.height == 0) return;
  Color c = color * tint_;
  if (c.a <= 0) return;
  std::array<Vector2, 4> corners{ToWindow({r.x, r.y + r.height}), ToWindow({r.x + r.width, r.y + r.height}),
                                 ToWindow({r.x + r.width, r.y}), ToWindow({r.x, r.y})};
  d->DrawQuad(texture, corners, uv, c);
}

void UIDrawContext::DrawTriangles(Sprite* sprite, const Vector2* local, const Vector2* uv, int count, Color color) {
  RenderDevice* d = device();
  if (!d || count < 3) return;
  const Texture* texture = sprite ? render_.TextureOf(*sprite) : nullptr;
  if (sprite && !texture) return;
  Color c = color * tint_;
  if (c.a <= 0) return;
  std::vector<Vertex> vertices(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) vertices[i] = {ToWindow(local[i]), c, uv[i]};
  d->DrawGeometry(texture, vertices.data(), count, nullptr, 0);
}

void Graphic::Deserialize(FieldReader& in) {
  in.Read("color", color);
  in.Read("raycastTarget", raycastTarget);
}

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(); }

namespace {
double Now(bool unscaled) { return unscaled ? Time::unscaledTimeAsDouble() : Time::timeAsDouble(); }
}  // namespace

Color Graphic::tintColor() const {
  // Also keeps a zero duration out of the division below.
  if (fadeDuration_ <= 0) return fadeTo_;
  float t = static_cast<float>((Now(fadeUnscaled_) - fadeStart_) / fadeDuration_);
  if (t >= 1) return fadeTo_;
  return Color::Lerp(fadeFrom_, fadeTo_, t);
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
  // Read before the fade fields are overwritten, so a fade that interrupts another starts from the
  // colour on show. Channels left out stop at their present value.
  Color now = tintColor();
  Color to = now;
  if (useRGB) to.r = target.r, to.g = target.g, to.b = target.b;
  if (useAlpha) to.a = target.a;
  fadeFrom_ = now;
  fadeTo_ = to;
  fadeDuration_ = duration > 0 ? duration : 0;
  fadeUnscaled_ = ignoreTimeScale;
  // Must come from the clock that fadeUnscaled_ selects, since tintColor subtracts it from that
  // one.
  fadeStart_ = Now(ignoreTimeScale);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  CrossFadeColor({1, 1, 1, alpha}, duration, ignoreTimeScale, true, false);
}

}  // namespace engine::ui
