// Reading built sounds back for the checks: clips by resource path, their
// levels, and the voice list.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/audio_clip.h"

namespace art_sounds {

/// The activities as the build declared them (activities.json, written from
/// the tidelet_activity() calls): content id -> type, folders, voice lines.
inline const nlohmann::ordered_json& Activities() {
  static const nlohmann::ordered_json doc = [] {
    std::ifstream in(TIDELET_ACTIVITIES_JSON);
    return nlohmann::ordered_json::parse(in);
  }();
  return doc;
}

inline std::shared_ptr<engine::AudioClip> Built(const std::string& resource) {
  std::string error;
  auto clip = engine::AudioClip::Load(std::string(TIDELET_BUILD_ASSETS_DIR) + "/" + resource + ".wav", &error);
  EXPECT_TRUE(clip) << resource << ": " << error;
  return clip;
}

inline double PeakDb(const engine::AudioClip& clip) {
  int peak = 0;
  for (int16_t s : clip.pcm()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak == 0 ? -200 : 20 * std::log10(peak / 32767.0);
}

inline double RmsDb(const engine::AudioClip& clip) {
  double sum = 0;
  for (int16_t s : clip.pcm()) sum += static_cast<double>(s) * s;
  const double mean = sum / static_cast<double>(std::max<size_t>(clip.pcm().size(), 1));
  return mean <= 0 ? -200 : 10 * std::log10(mean / (32767.0 * 32767.0));
}

/// The mean power of the 20 ms blocks within 20 dB of the loudest block, in
/// dBFS: how loud the voiced part of a line is, whatever its pauses.
inline double GatedLoudnessDb(const engine::AudioClip& clip) {
  const int64_t block = engine::AudioClip::kFrequency / 50;
  std::vector<double> powers;
  for (int64_t start = 0; start < clip.samples(); start += block) {
    const int64_t end = std::min(start + block, clip.samples());
    double sum = 0;
    for (int64_t f = start; f < end; ++f) {
      const double s = clip.pcm()[2 * f] / 32768.0;
      sum += s * s;
    }
    powers.push_back(sum / static_cast<double>(end - start));
  }
  const double loudest = powers.empty() ? 0 : *std::max_element(powers.begin(), powers.end());
  if (loudest <= 0) return -200;
  double sum = 0;
  int n = 0;
  for (double p : powers) {
    if (p >= loudest / 100) {
      sum += p;
      ++n;
    }
  }
  return 10 * std::log10(sum / n);
}

/// The first and last frames are (nearly) silent and nothing jumps next to
/// them: no click when the sound starts or stops.
inline void ExpectSoftEdges(const engine::AudioClip& clip) {
  const auto pcm = clip.pcm();
  const int64_t n = clip.samples();
  ASSERT_GE(n, 2);
  for (int64_t f : {int64_t{0}, n - 1}) {
    EXPECT_LE(std::abs(pcm[2 * f]), 33) << "frame " << f;
    EXPECT_LE(std::abs(pcm[2 * f + 1]), 33) << "frame " << f;
  }
  EXPECT_LE(std::abs(pcm[2] - pcm[0]), 200);
  EXPECT_LE(std::abs(pcm[2 * (n - 1)] - pcm[2 * (n - 2)]), 200);
}

}  // namespace art_sounds
