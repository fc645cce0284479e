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
  /// `drawnScale` is how large the whole picture is drawn, in window pixels per picture pixel:
  /// a large picture read from a file and drawn well under its size gets a GPU copy of the size
  /// it is drawn at (read again at full size as soon as it is drawn larger, and at the new size
  /// once the window has kept a new size for a second).
  Texture* TextureOf(Sprite& sprite, float drawnScale = 1.0f);
  /// The scale a quad draws the whole picture at: its corners' edges (top-left, top-right,
  /// bottom-right, bottom-left) against the part of the picture (`uv`) they show; the larger of
  /// the two directions.
  static float DrawnScale(const Sprite& sprite, const std::array<Vector2, 4>& corners, Rect uv = {0, 0, 1, 1});
  /// The scale triangles draw a picture at: the most any edge stretches its stretch of the picture.
  static float DrawnScale(const Sprite& sprite, const Vector2* positions, const Vector2* uvs, int count);

  /// Pictures with fewer pixels than this always keep their full size on the GPU: small ones
  /// save little, and would be read again whenever an animation makes them larger.
  static constexpr int kScaledPictureMinPixels = 512 * 512;
  /// A picture drawn at this scale or more keeps its full size.
  static constexpr float kScaledPictureMaxScale = 0.9f;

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
  // Follows the window's size: a change starts a new generation, and pictures are made
  // smaller for it only once it has held for a while (not on every step of a drag).
  void NoteWindowSize();
  bool WindowSizeSettled() const;
  // Uploads `sprite`'s pixels at w x h (its full size, or smaller from its file).
  bool Upload(Sprite& sprite, int w, int h);

  RenderDevice* device_;
  TextRasterizer* text_;
  Vector2 surface_{0, 0};  // 0 x 0: the screen
  int windowWidth_ = -1, windowHeight_ = -1;
  unsigned sizeGeneration_ = 0;
  double sizeChangedAt_ = 0;  // seconds on a steady clock
};

}  // namespace engine
