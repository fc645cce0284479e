/*
 * Reads the fields of two world-space renderers, draws them through the render context and reports
 * their bounding rectangles. A sprite is drawn straight from its resource. A text is first turned
 * into a sprite of its own, kept with a key of the inputs that made it and rebuilt during Draw
 * when that key changes, so its bounds describe the last picture drawn.
 */
#include "engine/render/scene/sprite_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/data/field_reader.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_context.h"

namespace engine {

void SpriteRenderer::Deserialize(FieldReader& in) {
  Renderer2D::Deserialize(in);
  in.Resource("sprite", sprite);
  in.Read("color", color);
  in.Read("flipX", flipX);
  in.Read("flipY", flipY);
  in.Read("size", size);
}

void SpriteRenderer::Draw(RenderContext& context, const Camera& camera) {
  if (!sprite || sprite->width() == 0) return;
  context.DrawSprite(*sprite, transform()->localToWorldMatrix(), camera, color, flipX, flipY, size);
}

Rect SpriteRenderer::bounds() const {
  if (!sprite) return {transform()->position().x, transform()->position().y, 0, 0};
  // The override counts only when both sides are positive: {2, 0} falls back to the sprite's own
  // size.
  Vector2 s = (size.x > 0 && size.y > 0) ? size : sprite->worldSize();
  Vector2 p = sprite->pivot();
  const Matrix4& m = transform()->localToWorldMatrix();
  // Corners are measured from the pivot: a 2 x 1 sprite with a centred pivot runs from (-1, -0.5)
  // to (1, 0.5) before the matrix is applied.
  Vector3 corners[4] = {m.MultiplyPoint({-p.x * s.x, -p.y * s.y, 0}), m.MultiplyPoint({(1 - p.x) * s.x, -p.y * s.y, 0}),
                        m.MultiplyPoint({(1 - p.x) * s.x, (1 - p.y) * s.y, 0}), m.MultiplyPoint({-p.x * s.x, (1 - p.y) * s.y, 0})};
  // After a turn any corner may be the outermost, so all four are compared.
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const auto& c : corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void TextRenderer::Deserialize(FieldReader& in) {
  Renderer2D::Deserialize(in);
  in.Read("text", text_);
  in.Read("fontSize", fontSize);
  in.Read("bold", bold);
  in.Read("color", color);
  in.Read("language", language);
  in.Read("wrapWidth", wrapWidth);
}

void TextRenderer::SetText(std::string t) { text_ = std::move(t); }

void TextRenderer::Draw(RenderContext& context, const Camera& camera) {
  if (text_.empty()) return;
  TextStyle style;
  style.sizePx = fontSize;
  style.bold = bold;
  style.wrapWidth = wrapWidth;
  style.align = TextAlign::Center;
  style.language = language.empty() ? RenderContext::DefaultLanguage() : language;
  // Holds what the picture depends on; bold "Hi" at size 64 in "en" without wrapping gives
  // "Hi|64ben|0". The colour is left out because it is applied as a tint when drawing, so changing
  // it needs no new picture.
  std::string key = text_ + "|" + std::to_string(fontSize) + (bold ? "b" : "") + style.language + "|" +
                    std::to_string(wrapWidth);
  // The pointer is tested as well as the key, so a text that gave no picture is tried again at the
  // next draw.
  if (!rendered_ || key != renderedKey_) {
    rendered_ = context.RenderText(text_, style);
    renderedKey_ = key;
  }
  if (rendered_) context.DrawSprite(*rendered_, transform()->localToWorldMatrix(), camera, color);
}

Rect TextRenderer::bounds() const {
  Vector3 p = transform()->position();
  // Until the first successful draw there is nothing to measure, so the result is an empty
  // rectangle at the object's position.
  if (!rendered_) return {p.x, p.y, 0, 0};
  Vector2 s = rendered_->worldSize();
  Vector3 scale = transform()->lossyScale();
  return {p.x - s.x * scale.x / 2, p.y - s.y * scale.y / 2, s.x * scale.x, s.y * scale.y};
}

}  // namespace engine
