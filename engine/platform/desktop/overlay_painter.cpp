/*
 * Draws the shapes and texts of the overlays in window pixels. OverlayScale gives the factor for
 * reference sizes, FillRoundedRect paints panels and buttons, and an OverlayText holds one text as
 * a picture: Prepare rasterises it into a sprite and Draw puts that sprite on the screen. Prepare
 * must run before Draw, which does nothing without a sprite. Repeating Prepare with the same text
 * and style costs just a comparison.
 */
#include "engine/platform/desktop/overlay_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"

namespace engine {
namespace {
constexpr float kReferenceWidth = 1560;
constexpr float kReferenceHeight = 720;
constexpr int kCornerSegments = 8;

// A style field left out here would let Prepare keep a picture drawn in the old style.
bool SameStyle(const TextStyle& a, const TextStyle& b) {
  return a.sizePx == b.sizePx && a.bold == b.bold && a.color == b.color && a.wrapWidth == b.wrapWidth &&
         a.align == b.align && a.language == b.language;
}
}  // namespace

float OverlayScale(int width, int height) {
  // A window without area gives 1, so sizes do not collapse to 0. Otherwise the tighter side
  // decides: 1560 x 360 gives min(1, 0.5) = 0.5.
  if (width <= 0 || height <= 0) return 1.0f;
  return std::min(width / kReferenceWidth, height / kReferenceHeight);
}

void FillRoundedRect(RenderDevice& device, Rect px, float radius, Color color) {
  px = {std::round(px.x), std::round(px.y), std::round(px.width), std::round(px.height)};
  if (px.width <= 0 || px.height <= 0) return;
  // At most half the shorter side, so the corners do not run into each other: a 300 x 100 box
  // asked for radius 60 gets 50, and its side strips shrink to height 0.
  const float r = std::round(std::clamp(radius, 0.0f, std::min(px.width, px.height) / 2));
  // The body as three rectangles that do not overlap (a colour with alpha must not be
  // blended twice), and only the corners as triangles: the software renderer walks each
  // triangle's bounding box, so a fan over the whole panel costs several times more.
  device.FillRect({px.x + r, px.y, px.width - 2 * r, px.height}, color);
  if (r <= 0) return;
  device.FillRect({px.x, px.y + r, r, px.height - 2 * r}, color);
  device.FillRect({px.xMax() - r, px.y + r, r, px.height - 2 * r}, color);
  const Vector2 centres[4] = {{px.xMax() - r, px.y + r},
                              {px.xMax() - r, px.yMax() - r},
                              {px.x + r, px.yMax() - r},
                              {px.x + r, px.y + r}};
  std::vector<Vertex> vertices;
  vertices.reserve(4 * kCornerSegments * 3);
  for (int corner = 0; corner < 4; ++corner) {
    // Corner 0 sweeps from -90 to 0 degrees, from straight above its centre to its right; the next
    // ones go on clockwise, in the order of `centres`.
    const float start = -90.0f + 90.0f * corner;  // y grows downwards: the top-right corner first
    Vector2 previous;
    for (int i = 0; i <= kCornerSegments; ++i) {
      float a = (start + 90.0f * i / kCornerSegments) * 3.14159265f / 180.0f;
      Vector2 p{centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)};
      if (i > 0) {
        // Eight steps make 8 triangles, or 24 vertices, a corner, so the four corners fill the 96
        // reserved.
        vertices.push_back({centres[corner], color, {0, 0}});
        vertices.push_back({previous, color, {0, 0}});
        vertices.push_back({p, color, {0, 0}});
      }
      previous = p;
    }
  }
  device.DrawGeometry(nullptr, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
}

Vector2 OverlayText::Prepare(TextRasterizer& text, const std::string& utf8, const TextStyle& style) {
  if (prepared_ && utf8 == text_ && SameStyle(style, style_)) return size();
  text_ = utf8;
  style_ = style;
  // Set before rendering, so a text that fails is not rendered and logged again until its text or
  // style changes.
  prepared_ = true;
  sprite_.reset();
  Image image;
  std::string error;
  if (!text.Render(utf8, style, image, &error)) {
    Log::Error("overlay text could not be drawn: " + error);
    return {};
  }
  if (!image.Empty()) sprite_ = std::make_shared<Sprite>(std::move(image));
  return size();
}

Vector2 OverlayText::size() const {
  if (!sprite_) return {};
  return {static_cast<float>(sprite_->width()), static_cast<float>(sprite_->height())};
}

void OverlayText::Draw(RenderContext& context, Vector2 topLeft, float alpha) {
  if (!sprite_) return;
  // Whole pixels line the picture up with the screen, so the glyphs are not blurred by resampling.
  float x = std::round(topLeft.x), y = std::round(topLeft.y);
  float w = static_cast<float>(sprite_->width()), h = static_cast<float>(sprite_->height());
  context.DrawQuadPixels(*sprite_, {Vector2{x, y}, Vector2{x + w, y}, Vector2{x + w, y + h}, Vector2{x, y + h}},
                         Color(1, 1, 1, alpha));
}

std::string OverlayLanguage(const std::string& chosen) {
  if (!chosen.empty()) return chosen;
  const std::string& system = Application::systemLanguageCode();
  return system.empty() ? "en" : system;
}

}  // namespace engine
