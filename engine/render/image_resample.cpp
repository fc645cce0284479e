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

// Per target pixel: colour weighted by alpha (3) and alpha (1). A fully transparent target pixel
// takes the colour of the source pixel at its centre instead, as the source's transparent pixels
// carry one too (a bilinear sampler blends it into the visible edge).
constexpr int kSums = 4;

// One source row, colours weighted by alpha, as floats: converted once, then read by every tap.
void Premultiply(const uint8_t* row, int w, std::vector<float>& out) {
  out.resize(static_cast<size_t>(w) * kSums);
  float* o = out.data();
  for (int x = 0; x < w; ++x, row += 4, o += kSums) {
    const float a = row[3] * (1.0f / 255.0f);
    o[0] = a * row[0];
    o[1] = a * row[1];
    o[2] = a * row[2];
    o[3] = a;
  }
}

void ResampleRow(const std::vector<float>& pre, const Taps& taps, std::vector<float>& out) {
  const size_t w = taps.first.size();
  out.assign(w * kSums, 0.0f);
  size_t k = 0;
  for (size_t x = 0; x < w; ++x) {
    float* o = &out[x * kSums];
    const float* p = &pre[static_cast<size_t>(taps.first[x]) * kSums];
    float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int i = 0; i < taps.count[x]; ++i, p += kSums) {
      const float wgt = taps.weight[k++];
      s0 += wgt * p[0];
      s1 += wgt * p[1];
      s2 += wgt * p[2];
      s3 += wgt * p[3];
    }
    o[0] = s0;
    o[1] = s1;
    o[2] = s2;
    o[3] = s3;
  }
}

uint8_t Channel(float v) { return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

}  // namespace

Image ResizeArea(const Image& source, int w, int h) {
  if (source.Empty() || w <= 0 || h <= 0) return Image();
  const Taps across = CoverageTaps(source.width, w);
  const Taps down = CoverageTaps(source.height, h);
  Image out(w, h);
  std::vector<float> sums, row, pre;
  int rowIndex = -1;  // the source row `row` holds; a row shared by two target rows is resampled once
  size_t k = 0;
  for (int y = 0; y < h; ++y) {
    sums.assign(static_cast<size_t>(w) * kSums, 0.0f);
    for (int i = 0; i < down.count[static_cast<size_t>(y)]; ++i) {
      const int sy = down.first[static_cast<size_t>(y)] + i;
      const float wgt = down.weight[k++];
      if (sy != rowIndex) {
        Premultiply(source.Row(sy), source.width, pre);
        ResampleRow(pre, across, row);
        rowIndex = sy;
      }
      for (size_t j = 0; j < sums.size(); ++j) sums[j] += wgt * row[j];
    }
    uint8_t* o = out.Row(y);
    const int centreY = std::min(source.height - 1, static_cast<int>((y + 0.5) * source.height / h));
    for (int x = 0; x < w; ++x, o += 4) {
      const float* s = &sums[static_cast<size_t>(x) * kSums];
      if (s[3] * 255.0f >= 0.5f) {
        const float unweight = 1.0f / s[3];
        o[0] = Channel(s[0] * unweight);
        o[1] = Channel(s[1] * unweight);
        o[2] = Channel(s[2] * unweight);
        o[3] = Channel(s[3] * 255.0f);
      } else {
        const int centreX = std::min(source.width - 1, static_cast<int>((x + 0.5) * source.width / w));
        const uint8_t* c = source.Row(centreY) + static_cast<size_t>(centreX) * 4;
        o[0] = c[0];
        o[1] = c[1];
        o[2] = c[2];
        o[3] = 0;
      }
    }
  }
  return out;
}

}  // namespace engine
