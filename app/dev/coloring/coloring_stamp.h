// One brush stamp on the CPU copy of the canvas, kept apart from the scene so
// that tests and the benchmark drive it directly.
//
// Canvas coordinates are texture space: pixel (0, 0) is the bottom-left one,
// y grows upward. Images keep row 0 at the top, so row = height - 1 - y; the
// brush's pixel array runs from its first (bottom) row upward the same way.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/render/image.h"

namespace Quorbel::Dev {

/// The brush read once per tool choice: one alpha flag per pixel, bottom row first.
struct BrushMask {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> inside;  ///< 1 where the brush pixel's alpha is above 0

  /// Reads a brush picture (row 0 at the top) into a bottom-row-first mask.
  static BrushMask FromImage(const engine::Image& brush);
};

/// Stamps the brush centred on canvas point `point` (truncated toward zero):
/// each brush pixel inside the canvas takes the source's pixel at
/// (x mod source width, y mod source height) when `source` is given, else
/// `flat`; a colour whose alpha is 0 leaves the canvas pixel as it was. The
/// colour replaces the pixel, alpha included. Returns the pixels written.
int StampBrush(engine::Image& canvas, const BrushMask& brush, const engine::Image* source, engine::Rgba8 flat,
               engine::Vector2 point);

}  // namespace Quorbel::Dev
