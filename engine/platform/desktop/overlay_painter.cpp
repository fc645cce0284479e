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

bool SameStyle(const TextStyle& a, const TextStyle& b) {
  return a.sizePx == b.sizePx && a.bold == b.bold && a.color == b.color && a.wrapWidth == b.wrapWidth &&
         a.align == b.align && a.language == b.language;
}
}  // namespace

float OverlayScale(int width, int height) {
  if (width <= 0 || height <= 0) return 1.0f;
  return std::min(width / kReferenceWidth, height / kReferenceHeight);
}

void FillRoundedRect(RenderDevice& device, Rect px, float radius, Color color) {
  if (px.width <= 0 || px.height <= 0) return;
  radius = std::clamp(radius, 0.0f, std::min(px.width, px.height) / 2);
  // A convex outline, fanned from the centre.
  std::vector<Vector2> outline;
  outline.reserve(4 * (kCornerSegments + 1));
  const Vector2 centres[4] = {{px.xMax() - radius, px.y + radius},
                              {px.xMax() - radius, px.yMax() - radius},
                              {px.x + radius, px.yMax() - radius},
                              {px.x + radius, px.y + radius}};
  for (int corner = 0; corner < 4; ++corner) {
    float start = -90.0f + 90.0f * corner;  // y grows downwards: top-right corner first
    for (int i = 0; i <= kCornerSegments; ++i) {
      float a = (start + 90.0f * i / kCornerSegments) * 3.14159265f / 180.0f;
      outline.push_back({centres[corner].x + radius * std::cos(a), centres[corner].y + radius * std::sin(a)});
    }
  }
  Vertex centre{px.center(), color, {0, 0}};
  std::vector<Vertex> vertices;
  vertices.reserve(outline.size() * 3);
  for (size_t i = 0; i < outline.size(); ++i) {
    vertices.push_back(centre);
    vertices.push_back({outline[i], color, {0, 0}});
    vertices.push_back({outline[(i + 1) % outline.size()], color, {0, 0}});
  }
  device.DrawGeometry(nullptr, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
}

Vector2 OverlayText::Prepare(TextRasterizer& text, const std::string& utf8, const TextStyle& style) {
  if (prepared_ && utf8 == text_ && SameStyle(style, style_)) return size();
  text_ = utf8;
  style_ = style;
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
