// Drawing helpers of the desktop dialogs, toasts and reminder banners: they
// are drawn straight with the render device and the text rasteriser, above
// everything else, so they do not depend on the UI module.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/scene/render_context.h"
#include "engine/render/scene/sprite.h"
#include "engine/render/text_rasterizer.h"

namespace engine {

/// The scale of overlay sizes given at the reference screen 1560 x 720, for a
/// screen of width x height pixels: the smaller of the two ratios, so a panel
/// sized at the reference fits any window.
float OverlayScale(int width, int height);

/// Fills a rectangle (window pixels) with rounded corners of `radius` pixels.
void FillRoundedRect(RenderDevice& device, Rect px, float radius, Color color);

/// A rasterised text, kept while its text and style stay the same.
class OverlayText {
 public:
  /// Renders when the text or style changed; returns the picture's size.
  Vector2 Prepare(TextRasterizer& text, const std::string& utf8, const TextStyle& style);
  /// Draws the prepared picture with its top-left corner at `topLeft`, alpha scaled by `alpha`.
  void Draw(RenderContext& context, Vector2 topLeft, float alpha = 1.0f);
  Vector2 size() const;

 private:
  std::string text_;
  TextStyle style_;
  bool prepared_ = false;
  std::shared_ptr<Sprite> sprite_;
};

/// The language texts are drawn in: the set one, else the system's, else English.
std::string OverlayLanguage(const std::string& chosen);

}  // namespace engine
