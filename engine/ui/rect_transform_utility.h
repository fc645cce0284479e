// Conversions between screen pixels (origin bottom-left) and a rect's local
// units, through the canvas the rect belongs to.
#pragma once

#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Canvas;

class RectTransformUtility {
 public:
  /// The canvas that maps the rect to the screen (its nearest canvas), or nullptr.
  static Canvas* CanvasOf(const RectTransform* rect);
  /// The screen point on the rect's plane, in its local units; false outside any canvas.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen, Vector2& local);
  /// Whether the screen point falls inside the rect.
  static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screen);
  /// A world point of the rect's canvas on the screen.
  static Vector2 WorldToScreenPoint(const RectTransform* rect, Vector3 world);
  /// The rect's centre in window pixels from the top-left (where a scripted tap lands).
  static bool CentreInWindow(const RectTransform* rect, Vector2& window);
};

}  // namespace engine::ui
