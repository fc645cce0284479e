/*
 * Keeps one run seed and a map of named xoshiro256** streams derived from it, with locked
 * shorthands for drawing. A stream is built at first use from the seed and its name's hash, so the
 * order in which streams appear does not affect their draws. Seed and Reset drop all streams, and
 * later uses build them anew. UniqueBits and UniqueHex have a separate lock and leave the streams
 * alone.
 */
#include "engine/core/random.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>

#include "engine/core/class_state.h"
#include "engine/core/log.h"

namespace engine {
namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// FNV-1a: a stream's name becomes part of its seed.
std::uint64_t HashName(std::string_view name) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : name) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

struct State {
  bool seeded = false;
  std::uint64_t seed = 0;
  // std::less<> lets find take a string_view without building a string. Map nodes stay put when
  // others are inserted, so references returned by Stream survive the creation of further streams.
  std::map<std::string, RandomStream, std::less<>> streams;
};

State& GetState() {
  static State state;
  return state;
}

const bool registered = ClassState::Register([] { Random::Reset(); });

}  // namespace

RandomStream::RandomStream(std::uint64_t runSeed, std::string_view name) {
  std::uint64_t sm = runSeed ^ HashName(name);
  // SplitMix64 advances sm on each call and maps distinct states to distinct outputs. The four
  // words therefore differ, which rules out the all-zero state that xoshiro could never leave.
  for (auto& word : s_) word = SplitMix64(sm);
}

std::uint64_t RandomStream::Next() {
  const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  // Taken before s_[1] changes below; reordering these steps would alter every recorded sequence.
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

std::uint64_t RandomStream::Below(std::uint64_t bound) {
  if (bound <= 1) return 0;
  // Rejection keeps every value equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  std::uint64_t x;
  do x = Next();
  while (x >= limit);
  return x % bound;
}

int RandomStream::Range(int min, int maxInclusive) {
  if (maxInclusive <= min) return min;
  // Widened to 64 bits first, since the span from INT_MIN to INT_MAX is 2^32 and overflows an int.
  // For 1 to 6 the span is 6 and Below gives 0 to 5.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxInclusive) - min) + 1;
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(Below(span)));
}

float RandomStream::Value() {
  // 24 random bits: every float in [0, 1) this can give is exact.
  return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f);
}

float RandomStream::Range(float min, float max) {
  if (!(max > min)) return min;
  float v = min + (max - min) * Value();
  // Rounding can lift the sum up to max itself, which the half-open range excludes.
  return v < max ? v : min;
}

std::mutex& Random::Mutex() {
  static std::mutex mutex;
  return mutex;
}

void Random::Seed(std::uint64_t seed) {
  std::lock_guard lock(Mutex());
  State& s = GetState();
  s.seeded = true;
  s.seed = seed;
  s.streams.clear();
}

// The caller must hold Mutex(). That mutex is not recursive, so Stream calls this rather than
// RunSeed, which would lock again.
static std::uint64_t SeedLocked() {
  State& s = GetState();
  if (!s.seeded) {
    s.seeded = true;
    s.seed = static_cast<std::uint64_t>(
                 std::chrono::system_clock::now().time_since_epoch().count()) %
             1000000000ull;
  }
  return s.seed;
}

std::uint64_t Random::RunSeed() {
  std::lock_guard lock(Mutex());
  return SeedLocked();
}

bool Random::ParseSeed(std::string_view text, std::uint64_t& out) {
  // Nineteen digits always fit in 64 bits, so the loop needs no overflow check.
  if (text.empty() || text.size() > 19) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  out = value;
  return true;
}

std::uint64_t Random::SeedForRun(const std::string& flagValue) {
  std::uint64_t seed = 0;
  std::string from = "clock";
  if (!flagValue.empty() && ParseSeed(flagValue, seed)) {
    from = "--seed";
  } else if (const char* env = std::getenv("TIDELET_RANDOM_SEED"); env && ParseSeed(env, seed)) {
    from = "TIDELET_RANDOM_SEED";
  } else {
    // Forgets an earlier seed, so that RunSeed takes a new one from the clock.
    Random::Reset();
    seed = RunSeed();
  }
  Seed(seed);
  Log::Info(Format("random seed: {0} (from {1})", {std::to_string(seed), from}));
  return seed;
}

RandomStream& Random::Stream(std::string_view name) {
  std::lock_guard lock(Mutex());
  State& s = GetState();
  auto it = s.streams.find(name);
  if (it == s.streams.end())
    it = s.streams.emplace(std::string(name), RandomStream(SeedLocked(), name)).first;
  return it->second;
}

int Random::RangeIn(std::string_view stream, int min, int maxInclusive) {
  // Stream takes and releases the lock itself, so it must be called before the lock here.
  RandomStream& s = Stream(stream);
  std::lock_guard lock(Mutex());
  return s.Range(min, maxInclusive);
}

int Random::Range(int min, int maxInclusive) { return RangeIn("default", min, maxInclusive); }

float Random::Range(float min, float max) {
  RandomStream& s = Stream("default");
  std::lock_guard lock(Mutex());
  return s.Range(min, max);
}

float Random::Value() {
  RandomStream& s = Stream("default");
  std::lock_guard lock(Mutex());
  return s.Value();
}

std::uint64_t Random::UniqueBits() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  static std::random_device device;
  static std::uint64_t counter = 0;
  std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  bits ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // The counter changes this term on each call, even if the clock reads the same twice.
  bits ^= ++counter * 0x9E3779B97F4A7C15ull;
  return bits;
}

std::string Random::UniqueHex(std::size_t digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Each round yields up to 16 digits, lowest four bits first: 20 digits take 16 from one draw and
  // 4 from the next.
  while (out.size() < digits)
    for (std::uint64_t bits = UniqueBits(), i = 0; i < 16 && out.size() < digits; ++i, bits >>= 4)
      out.push_back(kHex[bits & 15]);
  return out;
}

void Random::Reset() {
  std::lock_guard lock(Mutex());
  State& s = GetState();
  s.seeded = false;
  s.seed = 0;
  s.streams.clear();
}

}  // namespace engine
