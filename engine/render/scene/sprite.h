// A picture to draw: pixels in memory (so that loading needs no window and
// pictures can be read and changed), uploaded to the GPU when first drawn.
// A picture read from a file is decoded when first needed (drawn, or its pixels
// asked for), lets go of its pixels once the renderer holds its own copy, and
// reads the file again if someone asks for them later. Such a picture can
// also be read at a smaller size, for a GPU copy as large as it is drawn.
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

  /// The pixels (read from the file again if they were let go).
  const Image& image() const;
  /// Changes the pixels; the GPU copy is refreshed at the next draw. The pixels stay in memory.
  Image& EditImage();
  /// The pixels to change in place without refreshing the GPU copy yet: a canvas painted in
  /// many small steps calls MarkChanged() once a batch is done, so it uploads once per batch.
  Image& PixelsInPlace();
  /// Refreshes the GPU copy at the next draw (a changed frame for the idle drawing).
  void MarkChanged() { ++version_; }
  void SetImage(Image image);
  int width() const { return width_; }
  int height() const { return height_; }
  /// Whether the pixels are in memory now.
  bool HasPixels() const { return !image_.Empty(); }
  /// Lets go of the pixels when they can be read again from the sprite's file and were never
  /// changed in memory; true when they were let go.
  bool ReleasePixels();
  /// Whether the pixels are the file's, unchanged, so they can be read again at any size.
  bool ReadsFromFile() const { return !file_.empty(); }
  /// The pixels made smaller to w x h (an area filter, see image_resample.h), read from the
  /// file when they are not in memory; the full-size picture is not kept. Empty when the file
  /// cannot be read.
  Image PixelsAt(int w, int h) const;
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
  /// The window size change the GPU copy's size was last chosen after (see RenderContext).
  unsigned gpuSizeGeneration = 0;
  unsigned version() const { return version_; }

 private:
  mutable Image image_;
  mutable int width_ = 0;
  mutable int height_ = 0;
  mutable std::string file_;  // where the pixels can be read (again); "" once they were changed
  Vector2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = 100.0f;
  std::string name_;
  unsigned version_ = 1;
};

}  // namespace engine
