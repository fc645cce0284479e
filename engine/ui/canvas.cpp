/*
 * Keeps a list of enabled canvases, converts points between their world space and the screen, and
 * fits screen-space root canvases to their screen area. Enabling a canvas lists it, looks up its
 * scaler and camera, and updates its root transform; disabling takes it off the list. Nested
 * canvases use the scale, camera and render mode of the outermost enabled canvas above them.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/data/field_reader.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/ui_fields.h"

namespace engine::ui {
namespace {
// A function-local static is built on first use, so it does not depend on the order in which
// static objects are initialised.
std::vector<Canvas*>& Canvases() {
  static std::vector<Canvas*> list;
  return list;
}
const bool registered [[maybe_unused]] = ClassState::Register([] { Canvases().clear(); });
}  // namespace

void Canvas::Deserialize(FieldReader& in) {
  ReadEnumName(in, "renderMode", renderMode, {"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"});
  in.Read("sortingOrder", sortingOrder);
  in.Read("planeDistance", planeDistance);
  in.Read("overrideSorting", overrideSorting);
  in.Ref("worldCamera", worldCamera);
  in.Read("worldCameraName", worldCameraName);
}

void Canvas::OnEnable() {
  if (std::find(Canvases().begin(), Canvases().end(), this) == Canvases().end()) Canvases().push_back(this);
  if (!scaler_) scaler_ = GetComponent<CanvasScaler>();
  // A camera that is already set wins over the name. While none is found, the lookup is tried
  // again at the next enable.
  if (!worldCamera && !worldCameraName.empty())
    if (GameObject* named = GameObject::Find(worldCameraName)) worldCamera = Ref<Camera>(named->GetComponent<Camera>());
  UpdateRootTransform();
}

void Canvas::OnDisable() { std::erase(Canvases(), this); }

const std::vector<Canvas*>& Canvas::allCanvases() { return Canvases(); }

bool Canvas::isRootCanvas() const {
  // Disabled canvases above do not count, so a nested canvas acts as a root while those over it
  // are off.
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  // The walk goes on past the first match, so the last one kept is the outermost.
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
  return const_cast<Canvas*>(root);
}

float Canvas::scaleFactor() const {
  const Canvas* root = isRootCanvas() ? this : rootCanvas();
  return root->scaleFactor_;
}

Camera* Canvas::mappingCamera() const {
  const Canvas* root = isRootCanvas() ? this : rootCanvas();
  Camera* cam = root->worldCamera.get();
  // A disabled camera counts as none: ScreenSpaceCamera then maps like an overlay, and WorldSpace
  // falls back to the main camera.
  if (cam && !cam->isActiveAndEnabled()) cam = nullptr;
  switch (root->renderMode) {
    case RenderMode::ScreenSpaceOverlay:
      return nullptr;
    case RenderMode::ScreenSpaceCamera:
      return cam;
    case RenderMode::WorldSpace:
      return cam ? cam : Camera::main();
  }
  return nullptr;
}

Vector2 Canvas::WorldToScreenPoint(Vector3 world) const {
  Camera* cam = mappingCamera();
  // Without a camera, world units are screen pixels and x and y pass straight through.
  if (!cam) return {world.x, world.y};
  Vector3 s = cam->WorldToScreenPoint(world);
  return {s.x, s.y};
}

Vector3 Canvas::ScreenToWorldPoint(Vector2 screen, float worldZ) const {
  Camera* cam = mappingCamera();
  if (!cam) return {screen.x, screen.y, worldZ};
  Vector3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return {w.x, w.y, worldZ};
}

void Canvas::UpdateRootTransform() {
  if (renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Camera* cam = mappingCamera();
  Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  if (cam) {
    Rect px = cam->pixelRect();
    screen = {px.width, px.height};
  }
  if (scaler_ && scaler_->isActiveAndEnabled()) scaleFactor_ = scaler_->ComputeScaleFactor(screen);
  float s = scaleFactor_;
  // On a 1560 by 720 screen with s = 2, the canvas measures 780 by 360 units. Scaled by 2 it
  // covers the screen again; with a camera at 100 pixels per unit the scale is 0.02, giving 15.6
  // world units of width.
  float worldScale = cam ? s / cam->pixelsPerUnit() : s;
  Vector3 centre = cam ? cam->transform()->position() + Vector3{0, 0, planeDistance}
                       : Vector3{screen.x / 2, screen.y / 2, 0};
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta({screen.x / s, screen.y / s});
  Vector3 parentScale = rt->parent() ? rt->parent()->lossyScale() : Vector3::one();
  // Divides out the parent's scale so that the canvas keeps its intended world scale; a parent
  // scale near zero is ignored to avoid huge or infinite values.
  auto div = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
  rt->SetLocalScale({div(worldScale, parentScale.x), div(worldScale, parentScale.y), div(1, parentScale.z)});
  if (!(rt->position() == centre)) rt->SetPosition(centre);
}

void Canvas::ForceUpdateCanvases() {
  // Iterates over a copy, because a canvas enabled or disabled during the loop would change the
  // shared list.
  std::vector<Canvas*> canvases = Canvases();
  for (Canvas* c : canvases) {
    if (!c->isRootCanvas()) continue;
    c->UpdateRootTransform();
    if (RectTransform* rt = c->rectTransform()) LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  }
}

}  // namespace engine::ui
