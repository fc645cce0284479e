#include "engine/render/scene/render_context.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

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

namespace {
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
constexpr double kWindowSizeSettleSeconds = 1.0;
}  // namespace

void RenderContext::NoteWindowSize() {
  const int w = device_->Width(), h = device_->Height();
  if (w == windowWidth_ && h == windowHeight_) return;
  // The first size seen is the one the window opened at: settled from the start.
  if (windowWidth_ >= 0) {
    ++sizeGeneration_;
    sizeChangedAt_ = SteadySeconds();
  }
  windowWidth_ = w;
  windowHeight_ = h;
}

bool RenderContext::WindowSizeSettled() const {
  return sizeGeneration_ == 0 || SteadySeconds() - sizeChangedAt_ >= kWindowSizeSettleSeconds;
}

bool RenderContext::Upload(Sprite& sprite, int w, int h) {
  const bool full = w == sprite.width() && h == sprite.height();
  Image smaller;
  if (!full) {
    smaller = sprite.PixelsAt(w, h);
    if (smaller.Empty()) return false;
  }
  const Image& pixels = full ? sprite.image() : smaller;
  if (pixels.Empty()) return false;
  if (sprite.gpu && sprite.gpu->Update(pixels)) return true;
  sprite.gpu = device_->CreateTexture(pixels);
  return sprite.gpu != nullptr;
}

Texture* RenderContext::TextureOf(Sprite& sprite, float drawnScale) {
  if (!device_ || sprite.width() <= 0 || sprite.height() <= 0) return nullptr;
  NoteWindowSize();
  const int fullW = sprite.width(), fullH = sprite.height();
  // The size the picture is drawn at, for pictures that can be read again from their file.
  int wantW = fullW, wantH = fullH;
  // (Pixels changed in memory are no longer the file's, and keep their full size.)
  const bool scalable = sprite.ReadsFromFile() && int64_t{fullW} * fullH >= kScaledPictureMinPixels;
  if (scalable && drawnScale >= 0 && drawnScale < kScaledPictureMaxScale) {
    wantW = std::clamp(static_cast<int>(std::ceil(fullW * drawnScale)), 1, fullW);
    wantH = std::clamp(static_cast<int>(std::ceil(fullH * drawnScale)), 1, fullH);
  }
  bool uploaded = false;
  if (!sprite.gpu) {
    uploaded = Upload(sprite, wantW, wantH);
    sprite.gpuSizeGeneration = sizeGeneration_;
  } else if (sprite.gpuVersion != sprite.version()) {
    // Changed pixels are kept in memory and uploaded at full size.
    uploaded = Upload(sprite, fullW, fullH);
  } else if (sprite.ReadsFromFile() && sprite.gpu->width() < fullW) {
    if (wantW > sprite.gpu->width() + 1 || wantH > sprite.gpu->height() + 1) {
      // Drawn larger than its copy: the full picture at once, so that nothing looks blurred and a
      // picture that keeps growing (a window being dragged larger) is read once.
      uploaded = Upload(sprite, fullW, fullH);
      sprite.gpuSizeGeneration = sizeGeneration_;
    }
  }
  if (!uploaded && sprite.gpu && sprite.gpuSizeGeneration != sizeGeneration_ && WindowSizeSettled()) {
    // The window has a new size: a copy much larger than it is now drawn is read at that size.
    sprite.gpuSizeGeneration = sizeGeneration_;
    if (scalable && sprite.gpuVersion == sprite.version() && wantW * 10 < sprite.gpu->width() * 9)
      uploaded = Upload(sprite, wantW, wantH);
  }
  if (uploaded) sprite.gpuVersion = sprite.version();
  // Every renderer keeps its own copy of a texture's pixels (SDL's software renderer too), so a
  // picture that can be read again from its file is not kept twice.
  if (uploaded && sprite.gpu) sprite.ReleasePixels();
  return sprite.gpu.get();
}

float RenderContext::DrawnScale(const Sprite& sprite, const std::array<Vector2, 4>& corners, Rect uv) {
  const float pw = std::fabs(uv.width) * static_cast<float>(sprite.width());
  const float ph = std::fabs(uv.height) * static_cast<float>(sprite.height());
  float scale = 0;
  if (pw > 0) scale = std::max(scale, Vector2::Distance(corners[0], corners[1]) / pw);
  if (ph > 0) scale = std::max(scale, Vector2::Distance(corners[0], corners[3]) / ph);
  return (pw > 0 || ph > 0) ? scale : 1.0f;
}

float RenderContext::DrawnScale(const Sprite& sprite, const Vector2* positions, const Vector2* uvs, int count) {
  float scale = 0;
  bool measured = false;
  const float w = static_cast<float>(sprite.width()), h = static_cast<float>(sprite.height());
  for (int t = 0; t + 2 < count; t += 3) {
    for (int e = 0; e < 3; ++e) {
      const int a = t + e, b = t + (e + 1) % 3;
      const float du = (uvs[b].x - uvs[a].x) * w, dv = (uvs[b].y - uvs[a].y) * h;
      const float picture = std::sqrt(du * du + dv * dv);
      if (picture < 1.0f) continue;  // an edge along a stretched single texel says nothing
      scale = std::max(scale, Vector2::Distance(positions[a], positions[b]) / picture);
      measured = true;
    }
  }
  return measured ? scale : 1.0f;
}

Vector2 RenderContext::ToWindow(Vector2 screen) { return {screen.x, static_cast<float>(Screen::height()) - screen.y}; }

Vector2 RenderContext::surfaceSize() const {
  if (surface_.x > 0 && surface_.y > 0) return surface_;
  return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void RenderContext::DrawSprite(Sprite& sprite, const Matrix4& world, const Camera& camera, Color tint, bool flipX,
                               bool flipY, Vector2 sizeOverride) {
  if (!device_ || sprite.width() <= 0 || sprite.height() <= 0) return;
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
  if (Texture* texture = TextureOf(sprite, DrawnScale(sprite, corners, uv))) device_->DrawQuad(texture, corners, uv, tint);
}

void RenderContext::DrawQuadPixels(Sprite& sprite, const std::array<Vector2, 4>& corners, Color tint, Rect uv) {
  if (!device_) return;
  if (Texture* texture = TextureOf(sprite, DrawnScale(sprite, corners, uv))) device_->DrawQuad(texture, corners, uv, tint);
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
