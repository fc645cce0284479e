#include "app/dev/bubbletap/bubble_find.h"

#include <cstdlib>
#include <random>

#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace Quorbel::Dev::BubbleCard {

namespace {

// TIDELET_RANDOM_SEED=<number> makes the draws repeat from run to run, so
// that a scripted session can tap the cards of a known deal.
std::mt19937 MakeGenerator() {
  if (const char* seed = std::getenv("TIDELET_RANDOM_SEED"); seed && *seed)
    return std::mt19937(static_cast<std::mt19937::result_type>(std::strtoul(seed, nullptr, 10)));
  return std::mt19937(std::random_device{}());
}

}  // namespace

int DefaultRange(int min, int max) {
  static std::mt19937 generator = MakeGenerator();
  if (max < min) return min;
  return std::uniform_int_distribution<int>(min, max)(generator);
}

}  // namespace Quorbel::Dev::BubbleCard
