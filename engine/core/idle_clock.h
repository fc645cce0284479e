// How long nobody has touched the app. Ambient animations (decoration that loops while a screen
// waits: a loading screen's mascot and bubbles, the ending's stars) wind down on a screen left
// alone, so that a still screen stops drawing and the machine can sleep; the first touch brings
// them back at full speed in the frame that reads it. Game logic never looks at this clock.
//
// The clock runs on the engine's unscaled frame time, which is virtual in headless runs and in
// recorded or replayed sessions, so a replay winds down on exactly the frames the session did.
// For that reason only what a session records counts as input: touches, presses, drags and the
// back key, not a mouse hovering or a window gaining focus. A new scene starts the clock afresh.
#pragma once

namespace engine {

class IdleClock {
 public:
  /// Seconds untouched after which ambient animations start to slow down.
  static constexpr double kAmbientSlowAfter = 20.0;
  /// Seconds from full speed to a halt once they slow.
  static constexpr double kAmbientStopWithin = 1.0;

  /// The running engine's clock, or nullptr.
  static IdleClock* Current();
  static void SetCurrent(IdleClock* clock);

  /// A frame of this many unscaled seconds began.
  void Advance(double unscaledSeconds) { idle_ += unscaledSeconds; }
  /// A touch, press, drag or back key arrived in this frame.
  void NoteInput() { idle_ = changedAt_ = 0; }
  /// A new screen (scene) came: it counts as untouched from now.
  void NoteNewScreen() { idle_ = changedAt_ = 0; }
  /// A frame showing something new was presented.
  void NoteScreenChanged() { changedAt_ = idle_; }

  /// Seconds since the last input or scene, as of this frame's start.
  double idleSeconds() const { return idle_; }
  /// How fast ambient animations run now: 1 full speed, falling evenly to 0 (paused) over
  /// kAmbientStopWithin once the app has been untouched for kAmbientSlowAfter.
  float ambientSpeed() const;
  bool ambientPaused() const { return ambientSpeed() <= 0.0f; }

  /// Seconds the screen must have shown the same picture, its decoration paused, before the frame
  /// loop may run frames in bunches.
  static constexpr double kBunchAfterStill = 1.0;
  /// Nothing moves, nobody touches: a window's loop may sleep for several frames (waking at the
  /// next input) and then run the frames owed back to back, each with its own 1/60 s, so logic
  /// keeps its 60 frames a second while the machine wakes a few times a second instead of 60.
  bool FramesMayBunch() const {
    return ambientPaused() && idle_ - changedAt_ >= kBunchAfterStill;
  }

 private:
  double idle_ = 0;
  double changedAt_ = 0;  // idle_ when a changed frame was last presented
};

}  // namespace engine
