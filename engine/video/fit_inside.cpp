/*
 * Computes the largest size of a given aspect ratio that fits the parent rect and applies it to
 * the target's transform.
 */
#include "engine/video/fit_inside.h"

#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void FitInsideParent(ui::RawImage& target, int width, int height, Vector2 anchor) {
  if (width <= 0 || height <= 0) return;
  ui::RectTransform* rt = target.rectTransform();
  auto* area = rt ? dynamic_cast<ui::RectTransform*>(rt->parent()) : nullptr;
  if (!area) return;
  const Vector2 room = area->size();
  if (room.x <= 0 || room.y <= 0) return;
  const float aspect = static_cast<float>(width) / height;
  // Tries the full width first and falls back to the full height. In an 800 x 600 parent, 1560 x
  // 720 becomes about 800 x 369, while 720 x 1560 would be too tall and becomes about 277 x 600.
  Vector2 size{room.x, room.x / aspect};
  if (size.y > room.y) size = {room.y * aspect, room.y};
  rt->SetAnchorMin(anchor);
  rt->SetAnchorMax(anchor);
  rt->SetPivot(anchor);
  rt->SetAnchoredPosition({0, 0});
  rt->SetSizeDelta(size);
}

}  // namespace engine
