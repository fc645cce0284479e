#include "engine/render/scene/render_context.h"

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/render/scene/camera.h"

namespace engine {
namespace {
std::string& Language() {
  static std::string language = "en";
  return language;
}
}  // namespace

RenderContext::RenderContext(RenderDevice* device, TextRasterizer* text) : device_(device), text_(text) {}

void RenderContext::SetDefaultLanguage(std::string code) { Language() = std::move(code); }
const std::string& RenderContext::DefaultLanguage() { return Language(); }

Texture* RenderContext::TextureOf(Sprite& sprite) {
  if (!device_ || sprite.width() <= 0 || sprite.height() <= 0) return nullptr;
  bool uploaded = false;
  if (!sprite.gpu) {
    sprite.gpu = device_->CreateTexture(sprite.image());
    sprite.gpuVersion = sprite.version();
    uploaded = true;
  } else if (sprite.gpuVersion != sprite.version()) {
    if (sprite.gpu->width() == sprite.width() && sprite.gpu->height() == sprite.height())
      sprite.gpu->Update(sprite.image());
    else
      sprite.gpu = device_->CreateTexture(sprite.image());
    sprite.gpuVersion = sprite.version();
    uploaded = true;
  }
  // Every renderer keeps its own copy of a texture's pixels (SDL's software renderer too), so a
  // picture that can be read again from its file is not kept twice.
  if (uploaded && sprite.gpu) sprite.ReleasePixels();
  return sprite.gpu.get();
}

Vector2 RenderContext::ToWindow(Vector2 screen) { return {screen.x, static_cast<float>(Screen::height()) - screen.y}; }

Vector2 RenderContext::surfaceSize() const {
  if (surface_.x > 0 && surface_.y > 0) return surface_;
  return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void RenderContext::DrawSprite(Sprite& sprite, const Matrix4& world, const Camera& camera, Color tint, bool flipX,
                               bool flipY, Vector2 sizeOverride) {
  if (!device_) return;
  Texture* texture = TextureOf(sprite);
  if (!texture) return;
  Vector2 s = (sizeOverride.x > 0 && sizeOverride.y > 0) ? sizeOverride : sprite.worldSize();
  Vector2 p = sprite.pivot();
  // Local corners: top-left, top-right, bottom-right, bottom-left (y up in the world).
  const Vector3 local[4] = {{-p.x * s.x, (1 - p.y) * s.y, 0},
                            {(1 - p.x) * s.x, (1 - p.y) * s.y, 0},
                            {(1 - p.x) * s.x, -p.y * s.y, 0},
                            {-p.x * s.x, -p.y * s.y, 0}};
  std::array<Vector2, 4> corners;
  for (int i = 0; i < 4; ++i) {
    const Vector3 p = camera.WorldToScreenPoint(world.MultiplyPoint(local[i]));
    corners[i] = ToSurface({p.x, p.y});
  }
  Rect uv{flipX ? 1.0f : 0.0f, flipY ? 1.0f : 0.0f, flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f};
  device_->DrawQuad(texture, corners, uv, tint);
}

void RenderContext::DrawQuadPixels(Sprite& sprite, const std::array<Vector2, 4>& corners, Color tint, Rect uv) {
  if (!device_) return;
  if (Texture* texture = TextureOf(sprite)) device_->DrawQuad(texture, corners, uv, tint);
}

std::shared_ptr<Sprite> RenderContext::RenderText(const std::string& text, const TextStyle& style) {
  if (!text_) return nullptr;
  Image image;
  std::string error;
  if (!text_->Render(text, style, image, &error)) {
    Log::Error("text could not be drawn: " + error);
    return nullptr;
  }
  return std::make_shared<Sprite>(std::move(image));
}

}  // namespace engine
