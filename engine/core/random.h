// The one source of chance of the engine and the app. A run is seeded once
// (TIDELET_RANDOM_SEED, --seed N, or the clock) and the seed is logged, so a
// run can be repeated draw for draw. Draws come from named streams: each
// stream's sequence depends only on the run seed and its name, so one
// activity drawing more never shifts another's draws.
//
// The generator and the range reductions are our own (xoshiro256** seeded by
// SplitMix64, rejection for ranges): standard-library distributions differ
// between implementations, and a session must replay the same in every build.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class RandomStream {
 public:
  RandomStream() : RandomStream(0, "") {}
  RandomStream(std::uint64_t runSeed, std::string_view name);

  /// A whole number from min to max, both included (max < min gives min).
  int Range(int min, int maxInclusive);
  /// A number in [min, max).
  float Range(float min, float max);
  /// A number in [0, 1).
  float Value();
  bool Chance(float probability) { return Value() < probability; }
  std::uint64_t Next();

  template <typename T>
  void Shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      std::size_t j = static_cast<std::size_t>(Below(i));
      std::swap(items[i - 1], items[j]);
    }
  }

 private:
  std::uint64_t Below(std::uint64_t bound);  // uniform in [0, bound)
  std::uint64_t s_[4];
};

class Random {
 public:
  /// Seeds the run: every stream starts again from this seed.
  static void Seed(std::uint64_t seed);
  /// The seed of this run (seeding from the clock on first use when nothing
  /// seeded it).
  static std::uint64_t RunSeed();
  /// Picks the run's seed: the flag when given, else TIDELET_RANDOM_SEED,
  /// else the clock. Seeds the service, logs "random seed: N" and returns N.
  static std::uint64_t SeedForRun(const std::string& flagValue = "");
  /// Parses a seed ("12345"); false when the text is not a whole number.
  static bool ParseSeed(std::string_view text, std::uint64_t& out);

  /// The named stream, made on first use from the run seed and the name.
  /// Use it on the main thread; the shorthands below lock.
  static RandomStream& Stream(std::string_view name);

  /// Shorthands on the stream "default".
  static int Range(int min, int maxInclusive);
  static float Range(float min, float max);
  static float Value();

  /// Draws from the named stream under the service's lock (for code off the
  /// main thread).
  static int RangeIn(std::string_view stream, int min, int maxInclusive);

  /// Bits that differ from run to run whatever the seed: only for names that
  /// must be unique (event identifiers, install ids, temporary tokens),
  /// never for anything that changes what a session shows or plays.
  static std::uint64_t UniqueBits();
  /// `digits` lower-case hexadecimal digits of such bits.
  static std::string UniqueHex(std::size_t digits);

  /// Back to an unseeded service (the test harness calls this between tests).
  static void Reset();

 private:
  static std::mutex& Mutex();
};

}  // namespace engine
