/*
 * Paints one brush stamp into a canvas image pixel by pixel. FromImage turns the brush's alpha
 * into flags with the bottom row first, and StampBrush reads them in that order while it walks the
 * canvas rows upward. The rectangle is clipped to the canvas before the loops, and colours come
 * either from a tiled source or from one flat value.
 */
#include "app/dev/coloring/coloring_stamp.h"

#include <cmath>
#include <cstring>

namespace Quorbel::Dev {

BrushMask BrushMask::FromImage(const engine::Image& brush) {
  BrushMask mask;
  if (brush.Empty()) return mask;
  mask.width = brush.width;
  mask.height = brush.height;
  mask.inside.resize(static_cast<size_t>(brush.width) * brush.height);
  for (int by = 0; by < brush.height; ++by) {
    const uint8_t* row = brush.Row(brush.height - 1 - by);
    for (int bx = 0; bx < brush.width; ++bx)
      mask.inside[static_cast<size_t>(by) * brush.width + bx] = row[bx * 4 + 3] > 0 ? 1 : 0;
  }
  return mask;
}

int StampBrush(engine::Image& canvas, const BrushMask& brush, const engine::Image* source, engine::Rgba8 flat,
               engine::Vector2 point) {
  if (canvas.Empty() || brush.width <= 0 || brush.height <= 0) return 0;
  // An empty source counts as none, so the flat colour and its alpha test apply.
  if (source && source->Empty()) source = nullptr;
  if (!source && flat.a == 0) return 0;
  const int cx = static_cast<int>(std::trunc(point.x));
  const int cy = static_cast<int>(std::trunc(point.y));
  // The half is rounded down: a 4-wide brush at 5 covers 3 to 6, a 3-wide one 4 to 6.
  const int x0 = cx - brush.width / 2;
  const int y0 = cy - brush.height / 2;
  // The visible part of the brush, so the inner loop tests nothing but the mask.
  const int xBegin = std::max(x0, 0), xEnd = std::min(x0 + brush.width, canvas.width);
  const int yBegin = std::max(y0, 0), yEnd = std::min(y0 + brush.height, canvas.height);
  int written = 0;
  for (int y = yBegin; y < yEnd; ++y) {
    const uint8_t* maskRow = brush.inside.data() + static_cast<size_t>(y - y0) * brush.width - x0;
    uint8_t* dst = canvas.Row(canvas.height - 1 - y);
    if (source) {
      // Clipping has made y at least 0, so the remainder is a valid source row: y = 5 with height
      // 2 gives 1.
      const int sy = y % source->height;
      const uint8_t* src = source->Row(source->height - 1 - sy);
      int sx = xBegin % source->width;
      for (int x = xBegin; x < xEnd; ++x, ++sx) {
        if (sx == source->width) sx = 0;
        if (!maskRow[x]) continue;
        const uint8_t* s = src + sx * 4;
        if (s[3] == 0) continue;
        std::memcpy(dst + x * 4, s, 4);
        ++written;
      }
    } else {
      for (int x = xBegin; x < xEnd; ++x) {
        if (!maskRow[x]) continue;
        std::memcpy(dst + x * 4, &flat, 4);
        ++written;
      }
    }
  }
  return written;
}

}  // namespace Quorbel::Dev
