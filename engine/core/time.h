// Frame time, time since start, the fixed step, smoothed frame time and the
// time scale. In headless runs the clock is virtual and advances exactly 1/60 s
// a frame; in a window it follows the real clock.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  /// Seconds of the current frame (scaled); inside a fixed step, the fixed step.
  static float deltaTime();
  static float unscaledDeltaTime();
  /// Seconds since start at the beginning of this frame (scaled); inside a
  /// fixed step, the fixed step's time.
  static float time();
  static double timeAsDouble();
  static float unscaledTime();
  static double unscaledTimeAsDouble();
  static float fixedDeltaTime();
  static float fixedTime();
  static float smoothDeltaTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static int64_t frameCount();
  /// Wall-clock seconds since the engine started, also on a virtual clock
  /// (there it is the virtual unscaled time).
  static float realtimeSinceStartup();
  static bool inFixedTimeStep();
};

/// The engine's clock state; the frame loop owns and advances it.
struct TimeState {
  bool virtualClock = true;
  double virtualStep = 1.0 / 60.0;
  double maximumDeltaTime = 1.0 / 3.0;
  double fixedDelta = 0.02;
  double timeScale = 1.0;

  int64_t frame = 0;
  double delta = 0;          // scaled
  double unscaledDelta = 0;
  double time = 0;           // scaled, at the start of the frame
  double unscaledTime = 0;
  double fixedTime = 0;
  double smoothDelta = 1.0 / 60.0;
  bool inFixed = false;

  /// Starts a new frame that lasted `unscaledSeconds` (clamped to maximumDeltaTime).
  void BeginFrame(double unscaledSeconds);
  /// Whether another fixed step is owed; advances fixedTime when it is.
  bool NextFixedStep();
};

/// The state the Time facade reads (the running engine's).
TimeState& CurrentTime();
void SetCurrentTime(TimeState* state);

}  // namespace engine
