// The size of the screen (the window's drawable area) in pixels, and the
// safe area. The render layer keeps it current; headless runs use the
// configured size.
#pragma once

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
};

}  // namespace engine
