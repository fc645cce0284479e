// What drawing code gets from the render system: the device, GPU copies of
// sprites, text rendering, and helpers that turn world quads into pixels.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/render_device.h"
#include "engine/render/scene/sprite.h"
#include "engine/render/text_rasterizer.h"

namespace engine {

class Camera;

class RenderContext {
 public:
  RenderContext(RenderDevice* device, TextRasterizer* text);

  RenderDevice* device() const { return device_; }
  /// Sends drawing elsewhere (the render system writes frames down before it draws them).
  void SetDevice(RenderDevice* device) { device_ = device; }
  TextRasterizer* text() const { return text_; }
  /// The GPU copy of a sprite, uploaded or refreshed when needed (nullptr without a device).
  Texture* TextureOf(Sprite& sprite);

  /// Window pixel (origin top-left) of a screen point (origin bottom-left).
  static Vector2 ToWindow(Vector2 screen);
  /// The size of what is drawn on now: the screen, or the target texture of the camera being
  /// drawn (the render system sets it around each camera).
  Vector2 surfaceSize() const;
  void SetSurfaceSize(Vector2 size) { surface_ = size; }
  /// Surface pixel (origin top-left) of a point in the surface's pixels (origin bottom-left).
  Vector2 ToSurface(Vector2 point) const { return {point.x, surfaceSize().y - point.y}; }

  /// Draws a sprite's quad: local corners from the sprite's pivot and size,
  /// through `world`, through the camera, to the window.
  void DrawSprite(Sprite& sprite, const Matrix4& world, const Camera& camera, Color tint, bool flipX = false,
                  bool flipY = false, Vector2 sizeOverride = {0, 0});
  /// Draws an image-sized quad given its four window-pixel corners
  /// (top-left, top-right, bottom-right, bottom-left).
  void DrawQuadPixels(Sprite& sprite, const std::array<Vector2, 4>& corners, Color tint, Rect uv = {0, 0, 1, 1});
  /// Renders a text to a sprite (cached by the caller).
  std::shared_ptr<Sprite> RenderText(const std::string& text, const TextStyle& style);

  /// The language texts use when a component names none.
  static void SetDefaultLanguage(std::string code);
  static const std::string& DefaultLanguage();

 private:
  RenderDevice* device_;
  TextRasterizer* text_;
  Vector2 surface_{0, 0};  // 0 x 0: the screen
};

}  // namespace engine
