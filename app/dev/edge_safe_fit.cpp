#include "app/dev/edge_safe_fit.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/data/field_reader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Quorbel::Dev {

float FitBetweenEdgeColumns(float extent, float canvasWidth) {
  if (extent <= 0) return 1;
  const float room = canvasWidth - 2 * kEdgeColumnWidth;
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
  const float scale = FitBetweenEdgeColumns(width, area->rect().width);
  if (scale == applied_) return;
  applied_ = scale;
  own->SetLocalScale({scale, scale, 1});
}

}  // namespace Quorbel::Dev
