// The size of the screen (the window's drawable area) in pixels, and the
// safe area. The render layer keeps it current; headless runs use the
// configured size.
#pragma once

#include <functional>

#include "engine/core/math.h"

namespace engine {

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  /// The part of the screen clear of cut-outs, in pixels (origin bottom-left).
  static Rect safeArea();
  static void SetSize(int width, int height);
  static void SetDpi(float dpi);
  static void SetSafeArea(Rect area);
  static void Reset();

  /// Whether the display may dim and sleep: kNeverSleep keeps it awake (a
  /// video playing), kSystemSetting lets the system's own setting apply.
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;
  static int sleepTimeout();
  static void SetSleepTimeout(int timeout);
  /// The window layer applies the setting (SDL's screen saver switch); called
  /// at once with the current value. Empty clears it.
  static void SetSleepTimeoutHook(std::function<void(int)> hook);
};

}  // namespace engine
