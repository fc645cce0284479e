#include "app/dev/coloring/coloring_board_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/dev/scene_find.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Quorbel::Dev {

namespace {

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// A box of the board's size at this scale and centre y that lies on the screen clear of every
// cover, the one nearest the laid-out centre y; false when there is none.
bool PlaceAt(const engine::Rect& board, float scale, const std::vector<engine::Rect>& covers, engine::Vector2 screen,
             float& centreY) {
  const float w = board.width * scale, h = board.height * scale;
  const float cx = board.x + board.width / 2, designY = board.y + board.height / 2;
  const float x = cx - w / 2;
  if (x < 0 || x + w > screen.x || h > screen.y) return false;
  // Only covers in the board's column can be in the way; the box's best places touch one of
  // them, or the screen's edges, or are the laid-out place itself.
  std::vector<float> candidates{designY, h / 2, screen.y - h / 2};
  for (const engine::Rect& c : covers) {
    if (c.xMax() <= x || c.x >= x + w) continue;
    candidates.push_back(c.yMax() + h / 2);
    candidates.push_back(c.y - h / 2);
  }
  std::sort(candidates.begin(), candidates.end(),
            [designY](float a, float b) { return std::fabs(a - designY) < std::fabs(b - designY); });
  for (float y : candidates) {
    const engine::Rect box{x, y - h / 2, w, h};
    if (box.y < -0.01f || box.yMax() > screen.y + 0.01f) continue;
    if (std::none_of(covers.begin(), covers.end(), [&box](const engine::Rect& c) { return Overlap(box, c); })) {
      centreY = y;
      return true;
    }
  }
  return false;
}

}  // namespace

BoardPlacement FitBoardBetween(engine::Rect board, const std::vector<engine::Rect>& covers, engine::Vector2 screen) {
  BoardPlacement placed;
  placed.centreY = board.y + board.height / 2;
  if (board.width <= 0 || board.height <= 0) return placed;
  if (PlaceAt(board, 1, covers, screen, placed.centreY)) return placed;
  // Smaller always fits where larger did (the box shrinks about a centre that may move), so
  // the largest fitting scale is found by halving the interval.
  constexpr float kSmallest = 0.2f;
  float lo = kSmallest, hi = 1, loY = placed.centreY;
  if (!PlaceAt(board, lo, covers, screen, loY)) {
    placed.scale = kSmallest;
    placed.fits = false;
    return placed;
  }
  for (int i = 0; i < 20; ++i) {
    const float mid = (lo + hi) / 2;
    float y = 0;
    if (PlaceAt(board, mid, covers, screen, y)) {
      lo = mid;
      loY = y;
    } else {
      hi = mid;
    }
  }
  placed.scale = lo;
  placed.centreY = loY;
  return placed;
}

void ColoringBoardFit::RegisterComponent() { engine::ComponentRegistry::Add<ColoringBoardFit>("ColoringBoardFit"); }

void ColoringBoardFit::Deserialize(engine::FieldReader& in) {
  in.Read("board", board);
  in.Read("avoid", avoid);
  in.Read("gap", gap);
}

void ColoringBoardFit::Start() { Fit(); }

void ColoringBoardFit::LateUpdate() { Fit(); }

void ColoringBoardFit::OnDestroy() {
  engine::Camera* camera = engine::Camera::main();
  if (!captured_ || !camera) return;
  camera->orthographicSize = designSize_;
  camera->transform()->SetPosition(designPosition_);
}

void ColoringBoardFit::Fit() {
  engine::Camera* camera = engine::Camera::main();
  engine::GameObject* boardObject = FindInScene(board);
  auto* collider = boardObject ? boardObject->GetComponent<engine::Collider2D>() : nullptr;
  if (!camera || !collider) return;
  if (!captured_) {
    captured_ = true;
    designSize_ = camera->orthographicSize;
    designPosition_ = camera->transform()->position();
  }
  const engine::Rect world = collider->bounds();
  if (world.width <= 0) return;

  std::vector<engine::Rect> covers;
  for (const std::string& name : avoid) {
    engine::GameObject* object = FindInScene(name);
    auto* rt = object ? dynamic_cast<engine::ui::RectTransform*>(object->transform()) : nullptr;
    if (!rt || !object->activeInHierarchy()) continue;
    engine::ui::Canvas* canvas = object->GetComponentInParent<engine::ui::Canvas>();
    if (canvas) canvas = canvas->rootCanvas();
    if (!canvas) continue;
    canvas->UpdateRootTransform();
    const float margin = gap * canvas->scaleFactor();
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const engine::Vector3& corner : rt->worldCorners()) {
      const engine::Vector2 s = canvas->WorldToScreenPoint(corner);
      x0 = std::min(x0, s.x);
      x1 = std::max(x1, s.x);
      y0 = std::min(y0, s.y);
      y1 = std::max(y1, s.y);
    }
    covers.push_back({x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin});
  }
  // The overlay is hidden while a finger paints: its buttons come back where they were.
  if (covers.empty()) return;

  // The board's box as laid out: through the camera at its own size and place.
  const engine::Vector2 screen{static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
  const engine::Vector2 surface = camera->surfaceSize();
  const float designPpu = surface.y / (2 * std::max(designSize_, 1e-4f));
  auto toScreen = [&](float wx, float wy) {
    return engine::Vector2{surface.x / 2 + (wx - designPosition_.x) * designPpu,
                           surface.y / 2 + (wy - designPosition_.y) * designPpu};
  };
  const engine::Vector2 low = toScreen(world.x, world.y), high = toScreen(world.xMax(), world.yMax());
  const engine::Rect laidOut{low.x, low.y, high.x - low.x, high.y - low.y};

  const BoardPlacement placed = FitBoardBetween(laidOut, covers, screen);
  // Zoomed out by 1 / scale; the board's centre moved to the chosen screen height.
  const float size = designSize_ / placed.scale;
  const float ppu = designPpu * placed.scale;
  const float boardX = world.x + world.width / 2, boardY = world.y + world.height / 2;
  const float screenX = laidOut.x + laidOut.width / 2;
  const engine::Vector3 position{boardX - (screenX - surface.x / 2) / ppu, boardY - (placed.centreY - surface.y / 2) / ppu,
                                 designPosition_.z};
  const bool changed = placed.scale != placement_.scale || placed.centreY != placement_.centreY ||
                       camera->orthographicSize != size;
  if (!changed) return;
  if (!placed.fits) engine::Log::Warning("[Coloring] the board does not fit between the buttons on this screen");
  placement_ = placed;
  camera->orthographicSize = size;
  camera->transform()->SetPosition(position);
  engine::Log::Info("[Coloring] board fitted at scale " + std::to_string(placed.scale) + " for " +
                    std::to_string(engine::Screen::width()) + "x" + std::to_string(engine::Screen::height()));
}

}  // namespace Quorbel::Dev
