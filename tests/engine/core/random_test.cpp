/*
 * Checks that random draws can be repeated: a seed and a stream name together fix the sequence,
 * and streams do not disturb one another. Some tests go through the static Random, whose seed is
 * shared by the process, so they seed it before drawing. Others build a RandomStream directly and
 * need no shared state. Range bounds, shuffling, the choice of the run's seed and unique
 * identifiers are covered as well.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/core/class_state.h"
#include "engine/core/log.h"

namespace engine {
namespace {

std::vector<int> Draws(std::string_view stream, int n) {
  std::vector<int> out;
  // The stream is looked up by name for every draw, so its position has to be kept inside Random
  // between calls.
  for (int i = 0; i < n; ++i) out.push_back(Random::Stream(stream).Range(0, 1000));
  return out;
}

TEST(RandomTest, TheSameSeedGivesTheSameDrawsAndStreamsAreIndependent) {
  Random::Seed(42);
  std::vector<int> bread = Draws("bread", 50);
  Random::Seed(42);
  Draws("menu", 7);  // another stream drawing first changes nothing
  EXPECT_EQ(Draws("bread", 50), bread);
  Random::Seed(43);
  EXPECT_NE(Draws("bread", 50), bread);
  Random::Seed(42);
  EXPECT_NE(Draws("bubbles", 50), bread);
}

// Fixed values: the generator is our own, so every build of the app replays
// a recorded session the same. A change here breaks old bug reports.
TEST(RandomTest, DrawsAreTheSameInEveryBuild) {
  RandomStream s(7, "default");
  std::vector<int> got;
  for (int i = 0; i < 5; ++i) got.push_back(s.Range(1, 100));
  EXPECT_EQ(got, (std::vector<int>{33, 52, 37, 86, 78}));
  EXPECT_EQ(RandomStream(0, "").Next(), 2393714812739481704ull);
}

TEST(RandomTest, RangesHoldTheirBoundsAndCoverThem) {
  RandomStream s(1, "bounds");
  // Both ends can be drawn. The full int range tests a span that does not fit an int, and the
  // reversed pair {5, 2} must give its first value, 5.
  struct Case { int min, max; } cases[] = {{0, 0}, {1, 3}, {-5, 5}, {0, 1}, {INT32_MIN, INT32_MAX}, {5, 2}};
  for (const Case& c : cases) {
    std::map<int, int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = s.Range(c.min, c.max);
      if (c.max >= c.min) {
        ASSERT_GE(v, c.min);
        ASSERT_LE(v, c.max);
      } else {
        ASSERT_EQ(v, c.min);
      }
      ++seen[v];
    }
    // Coverage is checked just for narrow spans, where 2000 draws are plenty: {-5, 5} must show 11
    // different values. The subtraction is widened first because INT32_MAX - INT32_MIN overflows
    // an int.
    if (c.max >= c.min && static_cast<long long>(c.max) - c.min < 20) {
      EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.max) - c.min + 1);
    }
  }
  for (int i = 0; i < 10000; ++i) {
    float v = s.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    // Unlike the int version, the float range leaves out its upper bound, except when both bounds
    // are equal, as checked below.
    float r = s.Range(4.5f, 6.0f);
    ASSERT_GE(r, 4.5f);
    ASSERT_LT(r, 6.0f);
  }
  EXPECT_EQ(s.Range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, ShuffleIsAPermutationAndRepeats) {
  std::vector<int> a{1, 2, 3, 4, 5, 6}, b = a;
  RandomStream(9, "cards").Shuffle(a);
  RandomStream(9, "cards").Shuffle(b);
  EXPECT_EQ(a, b);
  std::sort(b.begin(), b.end());
  EXPECT_EQ(b, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(RandomTest, SeedForRunTakesTheFlagThenTheEnvironmentAndLogsIt) {
  LogCapture log;
  ::setenv("TIDELET_RANDOM_SEED", "77", 1);
  // The flag wins over the environment variable, and an empty flag falls through to it. With the
  // variable removed as well, the clock supplies the seed. The log lines checked below name the
  // source in these three cases.
  EXPECT_EQ(Random::SeedForRun("123"), 123u);
  EXPECT_EQ(Random::SeedForRun(""), 77u);
  EXPECT_EQ(Random::RunSeed(), 77u);
  ::unsetenv("TIDELET_RANDOM_SEED");
  Random::SeedForRun("");
  EXPECT_TRUE(log.Contains("random seed: 123 (from --seed)"));
  EXPECT_TRUE(log.Contains("random seed: 77 (from TIDELET_RANDOM_SEED)"));
  EXPECT_TRUE(log.Contains("(from clock)"));
  std::uint64_t out;
  // The whole text must be a number: a trailing letter, an empty text and a minus sign are
  // refused.
  EXPECT_FALSE(Random::ParseSeed("12x", out));
  EXPECT_FALSE(Random::ParseSeed("", out));
  EXPECT_FALSE(Random::ParseSeed("-1", out));
}

TEST(RandomTest, ClassStateResetForgetsTheSeed) {
  Random::Seed(5);
  int first = Random::Range(0, 1 << 30);
  ClassState::ResetAll();
  Random::Seed(5);
  EXPECT_EQ(Random::Range(0, 1 << 30), first);
  // Two calls in a row must differ even though the seed was set just before.
  EXPECT_NE(Random::UniqueBits(), Random::UniqueBits());
}

// Identifiers: the asked length of hexadecimal digits, different each time,
// whatever the seed.
TEST(RandomTest, UniqueHexIsHexOfTheLengthAndNeverRepeatsUnderOneSeed) {
  Random::Seed(5);
  const std::string a = Random::UniqueHex(32);
  // Seeding again would repeat a stream's draws, so a different result shows that the identifiers
  // do not depend on the seed alone.
  Random::Seed(5);
  const std::string b = Random::UniqueHex(32);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
  EXPECT_NE(a, b);
  EXPECT_EQ(Random::UniqueHex(5).size(), 5u);
}

}  // namespace
}  // namespace engine
