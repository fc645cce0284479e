// Pictures made smaller for the size they are drawn at keep their look: the
// average of what each new pixel covers, transparent pixels lending no colour.
#include "engine/render/image_resample.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

struct ResizeCase {
  std::string what;
  Image source;
  int w, h;
  std::vector<Rgba8> expected;  // row by row
};

Image Rows(int w, std::vector<Rgba8> pixels) {
  Image image(w, static_cast<int>(pixels.size()) / w);
  for (size_t i = 0; i < pixels.size(); ++i)
    image.SetPixel(static_cast<int>(i) % w, static_cast<int>(i) / w, pixels[i]);
  return image;
}

constexpr Rgba8 kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255};

TEST(ResizeArea, AveragesWhatEachNewPixelCovers) {
  const std::vector<ResizeCase> cases = {
      {"a 2x2 checkerboard halves to grey", Rows(2, {kBlack, kWhite, kWhite, kBlack}), 1, 1, {{128, 128, 128, 255}}},
      // 3 pixels into 2: each new pixel covers one and a half old ones.
      {"fractions of pixels count by how much is covered", Rows(3, {kBlack, kWhite, kWhite}), 2, 1,
       {{85, 85, 85, 255}, {255, 255, 255, 255}}},
      // Red next to a fully transparent green: the green is not seen, so the edge stays red, at half alpha.
      {"transparent pixels lend no colour", Rows(2, {kRed, {0, 255, 0, 0}}), 1, 1, {{255, 0, 0, 128}}},
      // A wholly transparent area keeps a colour it had (the source pixel at its centre): a bilinear
      // sampler blends it in at edges.
      {"a transparent area keeps its colour", Rows(2, {{10, 20, 30, 0}, {30, 40, 50, 0}}), 1, 1, {{30, 40, 50, 0}}},
      {"the same size is the same picture", Rows(2, {kRed, {1, 2, 3, 4}}), 2, 1, {kRed, {1, 2, 3, 4}}},
  };
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Image out = ResizeArea(c.source, c.w, c.h);
    ASSERT_EQ(out.width, c.w);
    ASSERT_EQ(out.height, c.h);
    for (int i = 0; i < c.w * c.h; ++i) {
      const Rgba8 got = out.Pixel(i % c.w, i / c.w), want = c.expected[static_cast<size_t>(i)];
      EXPECT_NEAR(got.r, want.r, 1) << "pixel " << i;
      EXPECT_NEAR(got.g, want.g, 1) << "pixel " << i;
      EXPECT_NEAR(got.b, want.b, 1) << "pixel " << i;
      EXPECT_NEAR(got.a, want.a, 1) << "pixel " << i;
    }
  }
}

// A large picture made a little smaller (the menu's background in a 1280-wide window) keeps
// sharp edges: a hard black/white edge stays within one pixel, and the flat parts stay exact.
TEST(ResizeArea, ASlightlySmallerPictureKeepsItsEdgesWithinAPixel) {
  Image source(400, 4, kWhite);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 200; ++x) source.SetPixel(x, y, kBlack);
  const Image out = ResizeArea(source, 328, 4);  // 0.82 of the size
  int grey = 0;
  for (int x = 0; x < 328; ++x) {
    const Rgba8 p = out.Pixel(x, 1);
    if (p.r != 0 && p.r != 255) ++grey;
    EXPECT_EQ(p.a, 255);
  }
  EXPECT_LE(grey, 1);
  EXPECT_EQ(out.Pixel(0, 0), kBlack);
  EXPECT_EQ(out.Pixel(327, 3), kWhite);
}

TEST(ResizeArea, NothingToResizeGivesAnEmptyPicture) {
  EXPECT_TRUE(ResizeArea(Image(), 4, 4).Empty());
  EXPECT_TRUE(ResizeArea(Image(4, 4), 0, 4).Empty());
}

}  // namespace
}  // namespace engine
