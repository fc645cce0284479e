// Reading built sounds back for the checks: clips by resource path, their
// levels, and the voice list.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
  // Music and long sounds are built as Ogg Vorbis, the rest as WAV.
  const std::string base = std::string(TIDELET_BUILD_ASSETS_DIR) + "/" + resource;
  auto clip = engine::AudioClip::Load(std::filesystem::exists(base + ".ogg") ? base + ".ogg" : base + ".wav", &error);
  EXPECT_TRUE(clip) << resource << ": " << error;
  return clip;
}

// Ogg Vorbis moves peaks by a few tenths of a decibel and rings a little at the edges.
inline bool Lossy(const std::string& resource) {
  return std::filesystem::exists(std::string(TIDELET_BUILD_ASSETS_DIR) + "/" + resource + ".ogg");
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

/// Loudness in LUFS after ITU-R BS.1770: K-weighting (a high shelf, then a
/// high-pass), 400 ms blocks every 100 ms, the absolute gate at -70 LUFS and
/// the relative gate 10 LU under the ungated mean. A clip shorter than one
/// block is one block. `gain` scales the samples first, as a mixer channel's
/// volume does.
inline double LoudnessLufs(const engine::AudioClip& clip, double gain = 1.0) {
  const double rate = engine::AudioClip::kFrequency;
  struct Biquad {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double Run(double x) {
      const double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };
  // The filters' analogue prototypes, turned into this rate's coefficients.
  auto shelf = [&] {
    const double gainDb = 3.99984385397, q = 0.7071752369554193, f0 = 1681.9744509555319;
    const double k = std::tan(M_PI * f0 / rate), vh = std::pow(10, gainDb / 20), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1 + k / q + k * k;
    return Biquad{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                  2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
  };
  auto highPass = [&] {
    const double q = 0.5003270373253953, f0 = 38.13547087613982, k = std::tan(M_PI * f0 / rate);
    const double a0 = 1 + k / q + k * k;
    return Biquad{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
  };
  const int channels = engine::AudioClip::kChannels;
  const int64_t frames = clip.samples();
  std::vector<double> weighted(static_cast<size_t>(frames), 0.0);  // summed channel powers per frame
  for (int c = 0; c < channels; ++c) {
    Biquad a = shelf(), b = highPass();
    for (int64_t f = 0; f < frames; ++f) {
      const double y = b.Run(a.Run(gain * clip.pcm()[static_cast<size_t>(channels * f + c)] / 32768.0));
      weighted[static_cast<size_t>(f)] += y * y;
    }
  }
  const int64_t block = static_cast<int64_t>(rate * 0.4), step = static_cast<int64_t>(rate * 0.1);
  std::vector<double> powers;
  for (int64_t start = 0; start == 0 || start + block <= frames; start += step) {
    const int64_t end = std::min(start + block, frames);
    double sum = 0;
    for (int64_t f = start; f < end; ++f) sum += weighted[static_cast<size_t>(f)];
    powers.push_back(end > start ? sum / static_cast<double>(end - start) : 0);
  }
  auto lufs = [](double power) { return power <= 0 ? -200.0 : -0.691 + 10 * std::log10(power); };
  auto gatedMean = [&](double floor) {
    double sum = 0;
    int n = 0;
    for (double p : powers)
      if (lufs(p) > floor) {
        sum += p;
        ++n;
      }
    return n ? sum / n : 0.0;
  };
  const double ungated = gatedMean(-70);
  return lufs(gatedMean(std::max(-70.0, lufs(ungated) - 10)));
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
/// `quiet`: the largest first and last sample, 1/1000 of full scale (twice that through Ogg Vorbis).
inline void ExpectSoftEdges(const engine::AudioClip& clip, int quiet = 33) {
  const auto pcm = clip.pcm();
  const int64_t n = clip.samples();
  ASSERT_GE(n, 2);
  for (int64_t f : {int64_t{0}, n - 1}) {
    EXPECT_LE(std::abs(pcm[2 * f]), quiet) << "frame " << f;
    EXPECT_LE(std::abs(pcm[2 * f + 1]), quiet) << "frame " << f;
  }
  EXPECT_LE(std::abs(pcm[2] - pcm[0]), 200);
  EXPECT_LE(std::abs(pcm[2 * (n - 1)] - pcm[2 * (n - 2)]), 200);
}

}  // namespace art_sounds
