#include "engine/render/scene/camera.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/data/field_reader.h"
#include "engine/render/scene/render_texture.h"

namespace engine {
namespace {
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

void Camera::Deserialize(FieldReader& in) {
  in.Read("orthographicSize", orthographicSize);
  in.Read("backgroundColor", backgroundColor);
  in.ReadEnum("clearFlags", clearFlags);
  in.Read("depth", depth);
  in.Read("cullingMask", cullingMask);
  in.Read("rect", rect);
}

void Camera::OnEnable() {
  if (std::find(Cameras().begin(), Cameras().end(), this) == Cameras().end()) Cameras().push_back(this);
}

void Camera::OnDisable() { std::erase(Cameras(), this); }

Camera* Camera::main() {
  for (Camera* c : Cameras())
    if (c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return Cameras(); }

Vector2 Camera::surfaceSize() const {
  if (targetTexture) return {static_cast<float>(targetTexture->width()), static_cast<float>(targetTexture->height())};
  return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Rect Camera::pixelRect() const {
  const Vector2 size = surfaceSize();
  const float w = size.x, h = size.y;
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::pixelsPerUnit() const {
  float size = orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
  return pixelRect().height / (2 * size);
}

float Camera::aspect() const {
  Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  Rect r = pixelRect();
  float ppu = pixelsPerUnit();
  Vector3 c = transform()->position();
  return {c.x + (screen.x - r.x - r.width / 2) / ppu, c.y + (screen.y - r.y - r.height / 2) / ppu, c.z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Rect r = pixelRect();
  float ppu = pixelsPerUnit();
  Vector3 c = transform()->position();
  return {r.x + r.width / 2 + (world.x - c.x) * ppu, r.y + r.height / 2 + (world.y - c.y) * ppu, world.z - c.z};
}

}  // namespace engine
