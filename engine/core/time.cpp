/*
 * Advances the engine clock and answers time queries from it. BeginFrame moves the scaled and
 * unscaled times once a frame; NextFixedStep is then called until it returns false, so that fixed
 * time catches up with scaled time. The Time functions read whichever state SetCurrentTime
 * installed, or a fallback, so there is one to read even with no engine running.
 */
#include "engine/core/time.h"

#include <algorithm>

namespace engine {
namespace {
TimeState fallbackTime;
TimeState* current = &fallbackTime;
}  // namespace

TimeState& CurrentTime() { return *current; }
void SetCurrentTime(TimeState* state) { current = state ? state : &fallbackTime; }

void TimeState::BeginFrame(double unscaledSeconds) {
  // A long stall counts as at most maximumDeltaTime: by default a 1 s frame advances both clocks
  // by 1/3 s or less.
  unscaledSeconds = std::clamp(unscaledSeconds, 0.0, maximumDeltaTime);
  ++frame;
  unscaledDelta = unscaledSeconds;
  delta = unscaledSeconds * timeScale;
  unscaledTime += unscaledSeconds;
  time += delta;
  // An exponential average, as a smoothed frame time should not jump with one slow frame.
  smoothDelta = smoothDelta + (delta - smoothDelta) * 0.2;
}

bool TimeState::NextFixedStep() {
  // A tiny tolerance, so that 0.02 s steps line up with frames whose times are
  // sums of 1/60 s despite rounding.
  if (fixedTime + fixedDelta <= time + 1e-9) {
    // Moves one step per call and keeps the remainder: at time 0.05 with fixedTime 0.02, one call
    // reaches 0.04 and the next returns false, as 0.06 is still ahead.
    fixedTime += fixedDelta;
    return true;
  }
  return false;
}

float Time::deltaTime() {
  const TimeState& t = CurrentTime();
  return static_cast<float>(t.inFixed ? t.fixedDelta : t.delta);
}
float Time::unscaledDeltaTime() { return static_cast<float>(CurrentTime().unscaledDelta); }
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() {
  const TimeState& t = CurrentTime();
  return t.inFixed ? t.fixedTime : t.time;
}
float Time::unscaledTime() { return static_cast<float>(CurrentTime().unscaledTime); }
double Time::unscaledTimeAsDouble() { return CurrentTime().unscaledTime; }
float Time::fixedDeltaTime() { return static_cast<float>(CurrentTime().fixedDelta); }
float Time::fixedTime() { return static_cast<float>(CurrentTime().fixedTime); }
float Time::smoothDeltaTime() { return static_cast<float>(CurrentTime().smoothDelta); }
float Time::timeScale() { return static_cast<float>(CurrentTime().timeScale); }
// Negative scales become 0, which freezes scaled time and so the fixed steps too.
void Time::SetTimeScale(float scale) { CurrentTime().timeScale = std::max(0.0f, scale); }
int64_t Time::frameCount() { return CurrentTime().frame; }
float Time::realtimeSinceStartup() { return static_cast<float>(CurrentTime().unscaledTime); }
bool Time::inFixedTimeStep() { return CurrentTime().inFixed; }

}  // namespace engine
