#include "engine/render/image_resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

// Which source pixels (first, count) cover each target pixel, and how much of each: the weights
// of one target pixel sum to 1.
struct Taps {
  std::vector<int> first, count;
  std::vector<float> weight;  // all target pixels' weights, one after the other
};

Taps CoverageTaps(int from, int to) {
  Taps taps;
  taps.first.resize(static_cast<size_t>(to));
  taps.count.resize(static_cast<size_t>(to));
  const double ratio = static_cast<double>(from) / to;
  for (int x = 0; x < to; ++x) {
    const double s0 = x * ratio, s1 = std::min<double>(from, (x + 1) * ratio);
    const int i0 = std::clamp(static_cast<int>(std::floor(s0)), 0, from - 1);
    const int i1 = std::clamp(static_cast<int>(std::ceil(s1)), i0 + 1, from);
    taps.first[static_cast<size_t>(x)] = i0;
    taps.count[static_cast<size_t>(x)] = i1 - i0;
    for (int i = i0; i < i1; ++i) {
      const double covered = std::min<double>(i + 1, s1) - std::max<double>(i, s0);
      taps.weight.push_back(static_cast<float>(std::max(covered, 0.0) / (s1 - s0)));
    }
  }
  return taps;
}

// Per target pixel: colour weighted by alpha (3), alpha (1), and the plain colour (3), which
// gives a fully transparent pixel the colour its area had, as the source's transparent pixels
// carry one too (a bilinear sampler blends it into the visible edge).
constexpr int kSums = 7;

void ResampleRow(const uint8_t* row, const Taps& taps, std::vector<float>& out) {
  const size_t w = taps.first.size();
  out.assign(w * kSums, 0.0f);
  size_t k = 0;
  for (size_t x = 0; x < w; ++x) {
    float* o = &out[x * kSums];
    const uint8_t* p = row + static_cast<size_t>(taps.first[x]) * 4;
    for (int i = 0; i < taps.count[x]; ++i, p += 4) {
      const float wgt = taps.weight[k++];
      const float a = p[3] * (1.0f / 255.0f);
      o[0] += wgt * a * p[0];
      o[1] += wgt * a * p[1];
      o[2] += wgt * a * p[2];
      o[3] += wgt * a;
      o[4] += wgt * p[0];
      o[5] += wgt * p[1];
      o[6] += wgt * p[2];
    }
  }
}

uint8_t Channel(float v) { return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

}  // namespace

Image ResizeArea(const Image& source, int w, int h) {
  if (source.Empty() || w <= 0 || h <= 0) return Image();
  const Taps across = CoverageTaps(source.width, w);
  const Taps down = CoverageTaps(source.height, h);
  Image out(w, h);
  std::vector<float> sums, row;
  int rowIndex = -1;  // the source row `row` holds; a row shared by two target rows is resampled once
  size_t k = 0;
  for (int y = 0; y < h; ++y) {
    sums.assign(static_cast<size_t>(w) * kSums, 0.0f);
    for (int i = 0; i < down.count[static_cast<size_t>(y)]; ++i) {
      const int sy = down.first[static_cast<size_t>(y)] + i;
      const float wgt = down.weight[k++];
      if (sy != rowIndex) {
        ResampleRow(source.Row(sy), across, row);
        rowIndex = sy;
      }
      for (size_t j = 0; j < sums.size(); ++j) sums[j] += wgt * row[j];
    }
    uint8_t* o = out.Row(y);
    for (int x = 0; x < w; ++x, o += 4) {
      const float* s = &sums[static_cast<size_t>(x) * kSums];
      if (s[3] * 255.0f >= 0.5f) {
        o[0] = Channel(s[0] / s[3]);
        o[1] = Channel(s[1] / s[3]);
        o[2] = Channel(s[2] / s[3]);
      } else {
        o[0] = Channel(s[4]);
        o[1] = Channel(s[5]);
        o[2] = Channel(s[6]);
      }
      o[3] = Channel(s[3] * 255.0f);
    }
  }
  return out;
}

}  // namespace engine
