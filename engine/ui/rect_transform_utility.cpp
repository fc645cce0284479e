/*
 * Converts between screen pixels, world points and a rect's local units through the canvas found
 * by CanvasOf. Without an enabled canvas the conversions return false, except WorldToScreenPoint,
 * which hands back the world x and y.
 */
#include "engine/ui/rect_transform_utility.h"

#include "engine/core/screen.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

Canvas* RectTransformUtility::CanvasOf(const RectTransform* rect) {
  if (!rect) return nullptr;
  // The search starts at the rect's own object and passes over disabled canvases to one further
  // up.
  for (const Transform* t = rect; t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen, Vector2& local) {
  Canvas* canvas = CanvasOf(rect);
  if (!canvas) return false;
  Vector3 world = canvas->ScreenToWorldPoint(screen, rect->position().z);
  Vector3 p = rect->InverseTransformPoint(world);
  local = {p.x, p.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screen) {
  Vector2 local;
  // The conversion has to come first, as it fills local only when it succeeds.
  return ScreenPointToLocalPointInRectangle(rect, screen, local) && rect->rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const RectTransform* rect, Vector3 world) {
  Canvas* canvas = CanvasOf(rect);
  return canvas ? canvas->WorldToScreenPoint(world) : Vector2{world.x, world.y};
}

bool RectTransformUtility::CentreInWindow(const RectTransform* rect, Vector2& window) {
  Canvas* canvas = CanvasOf(rect);
  if (!canvas) return false;
  Rect r = rect->rect();
  Vector2 s = canvas->WorldToScreenPoint(rect->TransformPoint({r.x + r.width / 2, r.y + r.height / 2, 0}));
  // Flips the vertical axis: on a screen 600 high, 150 from the bottom becomes 450 from the top.
  window = {s.x, static_cast<float>(Screen::height()) - s.y};
  return true;
}

}  // namespace engine::ui
