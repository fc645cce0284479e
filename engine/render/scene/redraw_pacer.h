// How often a still screen is looked at again. Writing a frame down to compare it (FrameRecorder)
// is cheap next to drawing it, but not free: a screen that has not changed for a second is
// checked only every few frames, and again every frame as soon as anything happens (input, a
// change found, a window event). A screen that keeps changing is drawn every frame, so nothing
// that moves is slowed; only the first change after a still stretch may show up to
// kStillCheckEvery - 1 frames late when nobody touched anything. Input is always answered in
// the frame that reads it. Shared by every frame loop (the blocking desktop loop and a
// browser's), since it lives with the render system, not the loop.
#pragma once

namespace engine {

class RedrawPacer {
 public:
  /// Unchanged frames in a row after which the screen is checked less often (one second).
  static constexpr int kStillAfterFrames = 60;
  /// A still screen is checked every this many frames.
  static constexpr int kStillCheckEvery = 6;

  /// Whether this frame should be written down and compared. Call once a frame.
  bool ShouldCheck() {
    ++sinceCheck_;
    if (stillFrames_ < kStillAfterFrames || sinceCheck_ >= kStillCheckEvery) {
      sinceCheck_ = 0;
      return true;
    }
    return false;
  }
  /// The frame checked showed something new (it was drawn).
  void Changed() { stillFrames_ = 0; }
  /// The frame checked showed what the window already shows.
  void Unchanged() {
    if (stillFrames_ < kStillAfterFrames) ++stillFrames_;
  }
  /// Something happened that may change the screen: check every frame again, from this one.
  void Wake() {
    stillFrames_ = 0;
    sinceCheck_ = kStillCheckEvery;
  }
  /// Whether the screen counts as still (checked less often).
  bool Still() const { return stillFrames_ >= kStillAfterFrames; }

 private:
  int stillFrames_ = 0;
  int sinceCheck_ = 0;
};

}  // namespace engine
