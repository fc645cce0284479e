// Brush stamps on the CPU canvas, without a scene: clipping at the edges, the
// eraser's opaque white, tiled sources anchored at canvas (0, 0), and source
// pixels with alpha 0 left out.
#include <gtest/gtest.h>

#include <string>

#include "app/dev/coloring/coloring_stamp.h"

namespace Quorbel::Dev {
namespace {

using engine::Image;
using engine::Rgba8;

constexpr Rgba8 kWhite{255, 255, 255, 255};
constexpr Rgba8 kRed{255, 0, 0, 255};

// Canvas pixel (x, y) in texture space (y up) of an image with row 0 on top.
Rgba8 At(const Image& canvas, int x, int y) { return canvas.Pixel(x, canvas.height - 1 - y); }

BrushMask SquareBrush(int side) { return BrushMask::FromImage(Image(side, side, Rgba8{0, 0, 0, 255})); }

struct ClipCase {
  const char* name;
  float x, y;        // stamp centre, canvas pixels
  int written;       // pixels a 4 x 4 brush writes on a 10 x 6 canvas
  int minX, minY, maxX, maxY;  // the painted box, texture space
};

TEST(ColoringStamp, AStampPaintsOnlyTheCanvasPartOfTheBrush) {
  const ClipCase cases[] = {
      {"inside", 5, 3, 16, 3, 1, 6, 4},
      {"left edge", 1, 3, 12, 0, 1, 2, 4},
      {"bottom-left corner", 0, 0, 4, 0, 0, 1, 1},
      {"top-right corner", 9, 5, 9, 7, 3, 9, 5},  // 7..10 x 3..6, cut at 9 and 5
      {"centre outside, within half a brush", -1, 3, 4, 0, 1, 0, 4},
      {"centre a whole brush outside", -3, 3, 0, 0, 0, -1, -1},
      {"fraction truncated toward zero", 5.9f, 3.9f, 16, 3, 1, 6, 4},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    Image canvas(10, 6, kWhite);
    EXPECT_EQ(StampBrush(canvas, SquareBrush(4), nullptr, kRed, {c.x, c.y}), c.written);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) {
        const bool inBox = x >= c.minX && x <= c.maxX && y >= c.minY && y <= c.maxY;
        EXPECT_EQ(At(canvas, x, y), inBox ? kRed : kWhite) << "pixel " << x << "," << y;
      }
  }
}

TEST(ColoringStamp, TheEraserPaintsOpaqueWhiteAndAClearColourPaintsNothing) {
  struct Case {
    const char* name;
    Rgba8 flat;
    Rgba8 expected;
  } cases[] = {
      {"eraser (1, 1, 1, 1)", kWhite, kWhite},
      {"clear colour (1, 1, 1, 0)", Rgba8{255, 255, 255, 0}, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image canvas(8, 8, kRed);
    StampBrush(canvas, SquareBrush(4), nullptr, c.flat, {4, 4});
    EXPECT_EQ(At(canvas, 4, 4), c.expected);
    EXPECT_EQ(At(canvas, 4, 4).a, c.expected.a) << "replaced, alpha included";
  }
}

TEST(ColoringStamp, ATiledSourceIsAnchoredAtCanvasOriginWhicheverStrokePaints) {
  // A 3 x 2 source whose pixel (sx, sy) encodes its own coordinates.
  Image source(3, 2);
  for (int sy = 0; sy < 2; ++sy)
    for (int sx = 0; sx < 3; ++sx)
      source.SetPixel(sx, 1 - sy, Rgba8{static_cast<uint8_t>(sx), static_cast<uint8_t>(sy), 0, 255});
  Image one(12, 10, kWhite), other(12, 10, kWhite);
  StampBrush(one, SquareBrush(8), &source, kRed, {5, 5});
  for (float x = 2; x <= 9; x += 1.5f) StampBrush(other, SquareBrush(3), &source, kRed, {x, 4.5f});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      const Rgba8 expected{static_cast<uint8_t>(x % 3), static_cast<uint8_t>(y % 2), 0, 255};
      if (At(one, x, y) != kWhite) {
        EXPECT_EQ(At(one, x, y), expected) << x << "," << y;
      }
      if (At(other, x, y) != kWhite) {
        EXPECT_EQ(At(other, x, y), expected) << x << "," << y;
      }
    }
  EXPECT_EQ(At(one, 5, 5), (Rgba8{2, 1, 0, 255}));
}

TEST(ColoringStamp, SourcePixelsWithAlphaZeroLeaveTheCanvasAsItWas) {
  Image source(2, 1);
  source.SetPixel(0, 0, Rgba8{0, 0, 255, 255});
  source.SetPixel(1, 0, Rgba8{0, 255, 0, 0});  // clear
  Image canvas(6, 2, kRed);
  EXPECT_EQ(StampBrush(canvas, SquareBrush(6), &source, kWhite, {3, 1}), 6);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(At(canvas, x, 0), x % 2 == 0 ? (Rgba8{0, 0, 255, 255}) : kRed) << x;
}

TEST(ColoringStamp, BrushPixelsWithAlphaZeroAreNotPartOfTheStamp) {
  // A plus-shaped brush: the corners are clear.
  Image brush(3, 3);
  for (int i = 0; i < 3; ++i) {
    brush.SetPixel(1, i, Rgba8{0, 0, 0, 1});
    brush.SetPixel(i, 1, Rgba8{0, 0, 0, 1});
  }
  Image canvas(3, 3, kWhite);
  EXPECT_EQ(StampBrush(canvas, BrushMask::FromImage(brush), nullptr, kRed, {1, 1}), 5);
  EXPECT_EQ(At(canvas, 0, 0), kWhite);
  EXPECT_EQ(At(canvas, 1, 0), kRed);
}

}  // namespace
}  // namespace Quorbel::Dev
