/*
 * Reuses a short row of panels as an endless background. Awake measures the row and shifts it, and
 * each UpdateMove counts the distance run and moves one panel ahead once enough has gathered.
 * Awake must come first, as it sets the length and the panel list that UpdateMove uses.
 */
#include "app/dev/running/running_bg_scroll.h"

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/data/component_registry.h"
#include "engine/render/scene/camera.h"

namespace Quorbel::Dev {

void RunningBGScroll::RegisterComponent() { engine::ComponentRegistry::Add<RunningBGScroll>("RunningBGScroll"); }

void RunningBGScroll::Awake() {
  engine::Camera* camera = engine::Camera::main();
  fScreenXOffset =
      camera ? camera->ScreenToWorldPoint({static_cast<float>(engine::Screen::width()), 0, 0}).x : 0.0f;
  engine::Transform* strip = transform();
  const int count = strip->childCount();
  fMaxMoveDistance = count > 0 ? strip->GetChild(count - 1)->localPosition().x : 0.0f;
  lstScrollObj.clear();
  for (int i = 0; i < count; ++i) {
    engine::Transform* panel = strip->GetChild(i);
    engine::Vector3 p = panel->localPosition();
    p.x -= fScreenXOffset;
    panel->SetLocalPosition(p);
    lstScrollObj.emplace_back(panel->gameObject());
  }
}

void RunningBGScroll::Init() { nCurrentVisableBGIndex = 0; }

void RunningBGScroll::UpdateMove(float move) {
  // Checks before adding, so with length 32 the call after 38 units moves the panel by 64. The
  // empty-list test also guards the modulo.
  if (fMoveDistance >= fMaxMoveDistance + 6 && !lstScrollObj.empty()) {
    fMoveDistance = 0;
    if (engine::GameObject* panel = lstScrollObj[static_cast<size_t>(nCurrentVisableBGIndex)].get()) {
      engine::Vector3 p = panel->transform()->localPosition();
      p.x += 2 * fMaxMoveDistance;
      panel->transform()->SetLocalPosition(p);
    }
    nCurrentVisableBGIndex = (nCurrentVisableBGIndex + 1) % static_cast<int>(lstScrollObj.size());
  }
  fMoveDistance += move;
}

}  // namespace Quorbel::Dev
