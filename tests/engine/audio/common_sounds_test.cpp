// The common sounds as built from art/sounds, read back the way the engine
// reads them: lengths, levels, soft edges, seamless loops.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"

namespace engine {
namespace {

std::shared_ptr<AudioClip> Built(const std::string& resource) {
  std::string error;
  // Music and long sounds are built as Ogg Vorbis, the rest as WAV.
  const std::string base = std::string(TIDELET_BUILD_ASSETS_DIR) + "/" + resource;
  auto clip = AudioClip::Load(std::filesystem::exists(base + ".ogg") ? base + ".ogg" : base + ".wav", &error);
  EXPECT_TRUE(clip) << error;
  return clip;
}

// Ogg Vorbis moves peaks by a few tenths of a decibel and rings a little at the edges.
bool Lossy(const std::string& resource) {
  return std::filesystem::exists(std::string(TIDELET_BUILD_ASSETS_DIR) + "/" + resource + ".ogg");
}

double PeakDb(const AudioClip& clip) {
  int peak = 0;
  for (int16_t s : clip.pcm()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return 20 * std::log10(peak / 32767.0);
}

/// Largest change between neighbouring frames, on either side.
int Step(const AudioClip& clip, int64_t a, int64_t b) {
  const auto pcm = clip.pcm();
  return std::max(std::abs(pcm[2 * a] - pcm[2 * b]), std::abs(pcm[2 * a + 1] - pcm[2 * b + 1]));
}

TEST(CommonSounds, LengthsAndLevels) {
  struct Case {
    const char* resource;
    double minSeconds, maxSeconds;
    double peakDb;
  };
  const double bars16At104 = 16 * 4 * 60.0 / 104;
  const double bars8At84 = 8 * 4 * 60.0 / 84;
  const Case cases[] = {
      {"_common/sounds/button", 0.05, 0.15, -3},
      {"_common/sounds/scroll_d", 0.15, 0.4, -3},
      {"_common/sounds/scroll_u", 0.15, 0.4, -3},
      {"Sound/Common/mover", 0.15, 0.5, -3},
      {"_common/sounds/ending", 2.0, 3.0, -3},
      {"_common/sounds/bgm_main", bars16At104 - 1e-4, bars16At104 + 1e-4, -9},
      {"_common/sounds/bgm_videozone", bars8At84 - 1e-4, bars8At84 + 1e-4, -9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resource);
    auto clip = Built(c.resource);
    ASSERT_TRUE(clip);
    EXPECT_GE(clip->length(), c.minSeconds);
    EXPECT_LE(clip->length(), c.maxSeconds);
    EXPECT_NEAR(PeakDb(*clip), c.peakDb, Lossy(c.resource) ? 0.5 : 0.1);
  }
}

TEST(CommonSounds, OneShotsStartAndEndInSilence) {
  for (const char* resource : {"_common/sounds/button", "_common/sounds/scroll_d", "_common/sounds/scroll_u",
                               "Sound/Common/mover", "_common/sounds/ending"}) {
    SCOPED_TRACE(resource);
    auto clip = Built(resource);
    ASSERT_TRUE(clip);
    const int64_t n = clip->samples();
    // 1/1000 of full scale at the first and last frame (1/500 through Ogg Vorbis), no jump next to them.
    const int quiet = Lossy(resource) ? 66 : 33;
    for (int64_t f : {int64_t{0}, n - 1}) {
      EXPECT_LE(std::abs(clip->pcm()[2 * f]), quiet) << f;
      EXPECT_LE(std::abs(clip->pcm()[2 * f + 1]), quiet) << f;
    }
    EXPECT_LE(Step(*clip, 0, 1), 200);
    EXPECT_LE(Step(*clip, n - 2, n - 1), 200);
  }
}

TEST(CommonSounds, MusicLoopsJoinWithoutAJump) {
  for (const char* resource : {"_common/sounds/bgm_main", "_common/sounds/bgm_videozone"}) {
    SCOPED_TRACE(resource);
    auto clip = Built(resource);
    ASSERT_TRUE(clip);
    const int64_t n = clip->samples();
    std::vector<int> steps;
    for (int64_t i = 1; i < n; ++i) steps.push_back(Step(*clip, i - 1, i));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const int usual = steps[steps.size() * 99 / 100];
    // Across the loop point the music moves no more than it usually does.
    EXPECT_LE(Step(*clip, n - 1, 0), usual);
    // And it is not silence meeting silence: the join is inside the music.
    double edge = 0;
    for (int64_t i = 0; i < 441; ++i) edge += std::abs(clip->pcm()[2 * i]) + std::abs(clip->pcm()[2 * (n - 1 - i)]);
    EXPECT_GT(edge / 882, 50);
  }
}

/// Zero crossings per frame over a part of the clip (left channel), which
/// follows the pitch of a band of noise.
double CrossingRate(const AudioClip& clip, double from, double to) {
  const auto a = static_cast<int64_t>(from * clip.samples());
  const auto b = static_cast<int64_t>(to * clip.samples());
  int n = 0;
  for (int64_t i = a + 1; i < b; ++i) n += (clip.pcm()[2 * i - 2] < 0) != (clip.pcm()[2 * i] < 0);
  return static_cast<double>(n) / static_cast<double>(b - a);
}

TEST(CommonSounds, SwipesGoOppositeWays) {
  auto down = Built("_common/sounds/scroll_d");
  auto up = Built("_common/sounds/scroll_u");
  ASSERT_TRUE(down && up);
  EXPECT_LT(CrossingRate(*down, 0.35, 0.5), 0.85 * CrossingRate(*down, 0.1, 0.25));
  EXPECT_GT(CrossingRate(*up, 0.35, 0.5), 1.15 * CrossingRate(*up, 0.1, 0.25));
}

}  // namespace
}  // namespace engine
