// A picture to draw: pixels in memory (so that loading needs no window and
// pictures can be read and changed), uploaded to the GPU when first drawn.
// Sprites are 100 pixels per world unit with the pivot at the centre unless
// their file says otherwise.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/image.h"

namespace engine {

class Texture;

class Sprite {
 public:
  Sprite() = default;
  explicit Sprite(Image image, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
  /// Reads a PNG (or JPEG); nullptr with a log line naming the file when it does not decode.
  static std::shared_ptr<Sprite> FromFile(const std::string& file);

  const Image& image() const { return image_; }
  /// Changes the pixels; the GPU copy is refreshed at the next draw.
  Image& EditImage() {
    ++version_;
    return image_;
  }
  /// The pixels to change in place without refreshing the GPU copy: a canvas painted in many
  /// small steps calls MarkChanged() once when a batch is done, so it uploads once per batch.
  Image& PixelsInPlace() { return image_; }
  /// Refreshes the GPU copy at the next draw (and tells the frame something changed).
  void MarkChanged() { ++version_; }
  void SetImage(Image image) {
    image_ = std::move(image);
    ++version_;
  }
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 p) { pivot_ = p; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  /// Size in world units.
  Vector2 worldSize() const { return {width() / pixelsPerUnit_, height() / pixelsPerUnit_}; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

  // The GPU copy, managed by the render system.
  std::shared_ptr<Texture> gpu;
  unsigned gpuVersion = 0;
  unsigned version() const { return version_; }

 private:
  Image image_;
  Vector2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = 100.0f;
  std::string name_;
  unsigned version_ = 1;
};

}  // namespace engine
