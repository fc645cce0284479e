/*
 * Shrinks a centred element so that it stays clear of the tagged buttons at the left and right of
 * its root canvas. Fit runs at start and on each late update: it measures how far those buttons
 * reach in, turns the widest reach into a scale and writes that scale only when it has changed.
 */
#include "app/dev/edge_safe_fit.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/data/field_reader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Quorbel::Dev {

namespace {

bool IsUnder(const engine::Transform* t, const engine::Transform* ancestor) {
  for (; t; t = t->parent())
    if (t == ancestor) return true;
  return false;
}

// How far the edge buttons of `area`'s canvas reach in from its sides, plus the gap; 0 without any.
float EdgeColumn(const engine::ui::RectTransform& area) {
  const engine::Rect bounds = area.rect();
  float column = 0;
  struct Side {
    const char* tag;
    bool left;
  };
  for (const Side side : {Side{"UICutoutLU", true}, Side{"UICutoutRD", false}}) {
    const bool left = side.left;
    for (engine::GameObject* button : engine::GameObject::FindGameObjectsWithTag(side.tag)) {
      auto* rt = dynamic_cast<engine::ui::RectTransform*>(button->transform());
      if (!rt || !button->activeInHierarchy() || !IsUnder(rt, &area)) continue;
      for (const engine::Vector3& corner : rt->worldCorners()) {
        // Corners are brought into the canvas's own space, and the maximum picks the innermost
        // one. With a left edge at -480 and a button ending at -400, the column is 80 + 16 = 96.
        const float x = area.InverseTransformPoint(corner).x;
        column = std::max(column, (left ? x - bounds.x : bounds.xMax() - x) + kEdgeGap);
      }
    }
  }
  return column;
}

}  // namespace

float FitBetweenEdgeColumns(float extent, float canvasWidth, float column) {
  if (extent <= 0) return 1;
  // The column counts twice to keep the element centred: 960 wide with a column of 96 leaves 768,
  // so an extent of 1000 scales to 0.768.
  const float room = canvasWidth - 2 * column;
  if (room <= 0) return 0;
  return std::min(1.0f, room / extent);
}

void EdgeSafeFit::Deserialize(engine::FieldReader& in) { in.Read("extent", extent); }

void EdgeSafeFit::Fit() {
  auto* own = dynamic_cast<engine::ui::RectTransform*>(transform());
  engine::ui::Canvas* canvas = GetComponentInParent<engine::ui::Canvas>();
  if (canvas) canvas = canvas->rootCanvas();
  auto* area = canvas ? dynamic_cast<engine::ui::RectTransform*>(canvas->transform()) : nullptr;
  if (!own || !area) return;
  const float width = extent > 0 ? extent : own->rect().width;
  const float scale = FitBetweenEdgeColumns(width, area->rect().width, EdgeColumn(*area));
  // applied_ starts at -1, which no computed scale can equal, so the first fit is written even
  // when the scale is 1.
  if (scale == applied_) return;
  applied_ = scale;
  own->SetLocalScale({scale, scale, 1});
}

}  // namespace Quorbel::Dev
