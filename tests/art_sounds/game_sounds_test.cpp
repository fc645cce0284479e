// The activities' effects and music: lengths and levels, soft edges, short
// touch sounds, seamless loops that sit under the effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/art_sounds/art_sounds_util.h"

namespace art_sounds {
namespace {

struct Sound {
  const char* resource;
  double minSeconds, maxSeconds;
};

// Loops last exactly their bars.
constexpr double Bars(int bars, double bpm) { return bars * 4 * 60.0 / bpm; }
constexpr Sound Loop(const char* resource, int bars, double bpm) {
  return {resource, Bars(bars, bpm) - 1e-4, Bars(bars, bpm) + 1e-4};
}

// What a child's touch answers stays at or under half a second; the endings
// and the gauge's end of play may take longer.
const Sound kOneShots[] = {
    {"gamescenes/games/bread/sounds/move", 0.1, 0.25},
    {"gamescenes/games/bread/sounds/catch", 0.1, 0.5},
    {"gamescenes/games/bread/sounds/catch_big", 0.2, 0.5},
    {"gamescenes/games/bread/sounds/catch_burnt", 0.2, 0.5},
    {"gamescenes/games/bread/sounds/gauge_full", 0.6, 1.5},
    {"gamescenes/games/bread/sounds/ending_happy", 1.5, 3.0},
    {"gamescenes/games/bread/sounds/gauge_empty", 0.6, 1.5},
    {"gamescenes/games/bread/sounds/ending_bad", 1.5, 3.0},
    {"gamescenes/games/bubbletap/sounds/touch_0", 0.2, 0.5},
    {"gamescenes/games/bubbletap/sounds/touch_1", 0.1, 0.5},
    {"gamescenes/games/bubbletap/sounds/touch_2", 0.1, 0.5},
    {"gamescenes/games/bubbletap/sounds/pop_01", 0.05, 0.3},
    {"gamescenes/games/bubbletap/sounds/pop_02", 0.05, 0.3},
    {"gamescenes/games/bubbletap/sounds/pop_03", 0.05, 0.3},
    {"gamescenes/games/bubbletap/sounds/pop_04", 0.05, 0.3},
    {"gamescenes/games/bubbletap/sounds/tap", 0.05, 0.2},
    {"gamescenes/games/bubbletap/sounds/endingpop", 0.3, 1.0},
    {"gamescenes/games/cardflip/sounds/clap", 0.5, 1.5},
    {"gamescenes/games/cardflip/sounds/flip", 0.1, 0.3},
    {"gamescenes/games/cardflip/sounds/reset", 0.2, 0.5},
    // Six flips 0.1 s apart, one per card, then the last one rings.
    {"gamescenes/games/cardflip/sounds/turn", 0.6, 1.0},
    {"gamescenes/games/cardflip/sounds/wrong", 0.2, 0.5},
    // Music tap's singers: a note or a short phrase, with its ring.
    {"gamescenes/games/musictap/sounds/s01_1_whale", 0.6, 3.2},
    {"gamescenes/games/musictap/sounds/s01_2_mascot", 0.6, 3.2},
    {"gamescenes/games/musictap/sounds/s01_3_octopus", 0.6, 3.2},
    {"gamescenes/games/musictap/sounds/s01_4_starfish", 0.6, 3.2},
    {"gamescenes/games/musictap/sounds/s01_5_crab", 0.6, 3.2},
    {"gamescenes/games/musictap/sounds/s02_1_fish", 0.6, 3.2},
    {"gamescenes/games/musictap/sounds/s02_2_turtle", 0.6, 3.2},
    {"gamescenes/games/musictap/sounds/s02_3_jellyfish", 0.6, 3.2},
    {"gamescenes/games/musictap/sounds/s02_4_seahorse", 0.6, 3.2},
    {"gamescenes/games/musictap/sounds/s02_5_crab", 0.6, 3.2},
    {"gamescenes/games/musictap/sounds/s03_1_mascot", 0.6, 3.2},
    {"gamescenes/games/musictap/sounds/s03_2_whale", 0.6, 3.2},
    {"gamescenes/games/musictap/sounds/s03_3_seahorse", 0.6, 3.2},
    {"gamescenes/games/musictap/sounds/s03_4_starfish", 0.6, 3.2},
    {"gamescenes/games/musictap/sounds/s03_5_jellyfish", 0.6, 3.2},
    {"gamescenes/games/running/sounds/start", 0.3, 1.0},
    // Three beeps a second apart and the "go" half a second after the last number.
    {"gamescenes/games/running/sounds/countdown", 3.6, 4.5},
    // Tapped many times a second.
    {"gamescenes/games/running/sounds/move", 0.05, 0.2},
    {"gamescenes/games/running/sounds/goalline", 0.8, 2.0},
    {"gamescenes/games/running/sounds/score", 1.0, 2.5},
};

const Sound kMusic[] = {
    Loop("gamescenes/games/bread/sounds/bgm", 16, 100),
    Loop("gamescenes/games/bubbletap/sounds/bgm", 8, 112),
    Loop("gamescenes/games/cardflip/sounds/bgm", 8, 96),
    Loop("gamescenes/games/musictap/sounds/bgm", 8, 84),
    Loop("gamescenes/games/running/sounds/bgm", 8, 132),
};

TEST(GameSounds, OneShotsHaveTheirLengthsPeakAtMinus3AndStartAndEndInSilence) {
  for (const Sound& s : kOneShots) {
    SCOPED_TRACE(s.resource);
    auto clip = Built(s.resource);
    ASSERT_TRUE(clip);
    EXPECT_GE(clip->length(), s.minSeconds);
    EXPECT_LE(clip->length(), s.maxSeconds);
    EXPECT_NEAR(PeakDb(*clip), -3, Lossy(s.resource) ? 0.5 : 0.1);
    // Not a click of sound in a silent file.
    EXPECT_GT(RmsDb(*clip), -30);
    ExpectSoftEdges(*clip, Lossy(s.resource) ? 66 : 33);
  }
}

/// Largest change between neighbouring frames, on either side.
int Step(const engine::AudioClip& clip, int64_t a, int64_t b) {
  const auto pcm = clip.pcm();
  return std::max(std::abs(pcm[2 * a] - pcm[2 * b]), std::abs(pcm[2 * a + 1] - pcm[2 * b + 1]));
}

TEST(GameSounds, MusicLoopsLastTheirBarsAndJoinWithoutAJump) {
  for (const Sound& s : kMusic) {
    SCOPED_TRACE(s.resource);
    auto clip = Built(s.resource);
    ASSERT_TRUE(clip);
    EXPECT_GE(clip->length(), s.minSeconds);
    EXPECT_LE(clip->length(), s.maxSeconds);
    const int64_t n = clip->samples();
    std::vector<int> steps;
    for (int64_t i = 1; i < n; ++i) steps.push_back(Step(*clip, i - 1, i));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    EXPECT_LE(Step(*clip, n - 1, 0), steps[steps.size() * 99 / 100]);
    // The join is inside the music, not silence meeting silence.
    double edge = 0;
    for (int64_t i = 0; i < 441; ++i) edge += std::abs(clip->pcm()[2 * i]) + std::abs(clip->pcm()[2 * (n - 1 - i)]);
    EXPECT_GT(edge / 882, 50);
  }
}

TEST(GameSounds, MusicSitsUnderTheEffects) {
  double quietestEffect = 0;
  for (const Sound& s : kOneShots) {
    auto clip = Built(s.resource);
    ASSERT_TRUE(clip);
    quietestEffect = std::min(quietestEffect, PeakDb(*clip));
  }
  for (const Sound& s : kMusic) {
    SCOPED_TRACE(s.resource);
    auto clip = Built(s.resource);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(PeakDb(*clip), -9, Lossy(s.resource) ? 0.5 : 0.1);
    EXPECT_LE(PeakDb(*clip), quietestEffect - 5);
  }
}

TEST(GameSounds, TheRandomPopsAreFourDifferentSounds) {
  std::vector<std::shared_ptr<engine::AudioClip>> pops;
  for (const char* name : {"pop_01", "pop_02", "pop_03", "pop_04"}) {
    pops.push_back(Built(std::string("gamescenes/games/bubbletap/sounds/") + name));
    ASSERT_TRUE(pops.back());
  }
  for (size_t a = 0; a < pops.size(); ++a) {
    for (size_t b = a + 1; b < pops.size(); ++b) {
      const auto x = pops[a]->pcm();
      const auto y = pops[b]->pcm();
      EXPECT_FALSE(x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin()))
          << pops[a]->name() << " and " << pops[b]->name() << " are the same sound";
    }
  }
}

}  // namespace
}  // namespace art_sounds
