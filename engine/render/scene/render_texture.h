// A picture a camera draws into instead of the screen (Camera::targetTexture): w x h pixels of
// RGBA8 on the GPU. The pixels are made on the render system's device the first time they are
// needed (Create, or the first camera that draws into it) and kept until Release(), which scene
// code calls when it is done with the target (the destructor frees them too). ReadPixels copies
// a rectangle back into memory, for photos of what the camera sees.
// Depends on the render device (through the current RenderSystem); no SDL type appears here.
#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/render/image.h"

namespace engine {

class Texture;

class RenderTexture {
 public:
  /// A w x h target, not made on the GPU yet. `depthBuffer` is kept for callers that pass
  /// one (a 2D renderer needs none; -1 and 0 both mean none).
  RenderTexture(int width, int height, int depthBuffer = 0);
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int depthBuffer() const { return depthBuffer_; }

  /// Makes the GPU pixels (cleared to transparent) if they are not there yet; false without a
  /// device or when the device refuses the size (logged).
  bool Create();
  /// Frees the GPU pixels; a camera that still draws into it makes them again (cleared).
  void Release();
  /// Whether the GPU pixels exist now.
  bool IsCreated() const;
  /// The device's render target, nullptr until created.
  Texture* texture() const { return texture_.get(); }

  /// Copies the rectangle `rect` (pixels, origin bottom-left, as screen points; clipped to the
  /// target) of what the cameras drew into `out`, rows from the top. The scene is drawn first,
  /// so the pixels show what the cameras see now even when the last frames were not drawn (a
  /// still screen, a headless run drawing every n-th frame). False (out unchanged, logged)
  /// when the target was never drawn into, is empty after clipping or cannot be read.
  bool ReadPixels(Rect rect, RgbImage& out) const;

 private:
  int width_;
  int height_;
  int depthBuffer_;
  std::shared_ptr<Texture> texture_;
};

}  // namespace engine
