// picture_diff A.png B.png [DIFF.png]: how far two drawings of the same frame
// differ, for the picture test that compares the software renderer with an
// accelerated one.
//
// The two renderers may not agree pixel for pixel: the software one samples
// the nearest texel and places corners on whole pixels, the accelerated one
// filters and keeps sub-pixel positions. Those differences lie along edges,
// at most a pixel or two wide. A broken drawing (rows of garbage, a missing
// sprite, a sheared ring) differs over an area instead. So a pixel differs
// when a colour channel is off by more than kChannelStep, and it counts as
// solid difference only when every pixel within kSolidRadius of it differs
// too, which no edge of width 2 * kSolidRadius or less can give. A frame
// passes when its solid difference stays under kMaxSolidShare of the screen.
//
// Prints one line of figures; writes DIFF.png (solid difference red, edge
// difference grey) when asked. Exit code 0 when the pair passes, 1 when not,
// 2 when a picture cannot be read or the sizes differ.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace {

constexpr int kChannelStep = 48;         // about a fifth of full scale
constexpr int kSolidRadius = 2;          // a 5 x 5 neighbourhood
constexpr double kMaxSolidShare = 0.001;  // 0.1% of the screen: 3,100 pixels at 2048 x 1536

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: picture_diff A.png B.png [DIFF.png]\n");
    return 2;
  }
  engine::Image a, b;
  std::string error;
  if (!engine::DecodePng(argv[1], a, &error) || !engine::DecodePng(argv[2], b, &error)) {
    std::fprintf(stderr, "picture_diff: %s\n", error.c_str());
    return 2;
  }
  if (a.width != b.width || a.height != b.height) {
    std::fprintf(stderr, "picture_diff: %dx%d against %dx%d\n", a.width, a.height, b.width, b.height);
    return 2;
  }
  const int w = a.width, h = a.height;
  std::vector<uint8_t> differs(static_cast<size_t>(w) * h);
  long differing = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const engine::Rgba8 p = a.Pixel(x, y), q = b.Pixel(x, y);
      const int step = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      differs[static_cast<size_t>(y) * w + x] = step > kChannelStep;
      differing += step > kChannelStep;
    }
  }
  // Rows first, then columns: a pixel is solid when its whole square differs.
  std::vector<uint8_t> across(differs.size()), solid(differs.size());
  for (int y = 0; y < h; ++y) {
    for (int x = kSolidRadius; x < w - kSolidRadius; ++x) {
      bool all = true;
      for (int d = -kSolidRadius; d <= kSolidRadius && all; ++d) all = differs[static_cast<size_t>(y) * w + x + d];
      across[static_cast<size_t>(y) * w + x] = all;
    }
  }
  long solidCount = 0;
  for (int y = kSolidRadius; y < h - kSolidRadius; ++y) {
    for (int x = 0; x < w; ++x) {
      bool all = true;
      for (int d = -kSolidRadius; d <= kSolidRadius && all; ++d) all = across[static_cast<size_t>(y + d) * w + x];
      solid[static_cast<size_t>(y) * w + x] = all;
      solidCount += all;
    }
  }
  const double pixels = static_cast<double>(w) * h;
  const double solidShare = solidCount / pixels;
  const bool pass = solidShare <= kMaxSolidShare;
  std::printf("%s differing %.2f%% solid %.3f%% (limit %.3f%%) %s\n", argv[2], 100.0 * differing / pixels,
              100.0 * solidShare, 100.0 * kMaxSolidShare, pass ? "ok" : "FAIL");
  if (argc > 3) {
    engine::Image diff(w, h, engine::Rgba8{255, 255, 255, 255});
    for (size_t i = 0; i < differs.size(); ++i) {
      const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
      if (solid[i]) diff.SetPixel(x, y, engine::Rgba8{230, 30, 30, 255});
      else if (differs[i]) diff.SetPixel(x, y, engine::Rgba8{170, 170, 170, 255});
    }
    engine::EncodePng(diff, argv[3]);
  }
  return pass ? 0 : 1;
}
