#include "engine/core/idle_clock.h"

#include <algorithm>

namespace engine {
namespace {
IdleClock* current = nullptr;
// Frame times add up in binary fractions: 1200 frames of 1/60 s land a hair off 20 s.
constexpr double kEpsilon = 1e-6;
}  // namespace

IdleClock* IdleClock::Current() { return current; }
void IdleClock::SetCurrent(IdleClock* clock) { current = clock; }

float IdleClock::ambientSpeed() const {
  const double past = idle_ - kAmbientSlowAfter;
  if (past <= kEpsilon) return 1.0f;
  const double left = 1.0 - past / kAmbientStopWithin;
  if (left <= kEpsilon) return 0.0f;
  return static_cast<float>(std::min(1.0, left));
}

}  // namespace engine
