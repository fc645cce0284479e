#include "app/dev/bubbletap/bubble_find.h"

#include "engine/core/random.h"

namespace Quorbel::Dev::BubbleCard {

// Through the engine's one random service (seeded by --seed or
// TIDELET_RANDOM_SEED): its draws are the same in every build, so a scripted
// session knows the deal on the desktop and in the browser alike.
int DefaultRange(int min, int max) {
  if (max < min) return min;
  return engine::Random::Stream("bubble_card").Range(min, max);
}

}  // namespace Quorbel::Dev::BubbleCard
