#include "engine/render/scene/sprite.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/render/image_resample.h"

namespace engine {

Sprite::Sprite(Image image, Vector2 pivot, float pixelsPerUnit)
    : image_(std::move(image)), width_(image_.width), height_(image_.height), pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit) {}

const Image& Sprite::image() const {
  if (image_.Empty() && !file_.empty() && width_ > 0) {
    std::string error;
    Image again;
    if (DecodePng(file_, again, &error) && again.width == width_ && again.height == height_) {
      image_ = std::move(again);
    } else {
      // Once: the sprite then draws nothing instead of trying every frame.
      Log::Error(file_ + ": the picture cannot be read: " + (error.empty() ? "its size changed" : error));
      width_ = height_ = 0;
      file_.clear();
    }
  }
  return image_;
}

Image Sprite::PixelsAt(int w, int h) const {
  if (!image_.Empty()) return ResizeArea(image_, w, h);
  if (file_.empty() || width_ <= 0) return Image();
  std::string error;
  Image full;
  if (!DecodePng(file_, full, &error) || full.width != width_ || full.height != height_) {
    Log::Error(file_ + ": the picture cannot be read: " + (error.empty() ? "its size changed" : error));
    width_ = height_ = 0;
    file_.clear();
    return Image();
  }
  return ResizeArea(full, w, h);
}

Image& Sprite::EditImage() {
  image();
  file_.clear();
  ++version_;
  return image_;
}

Image& Sprite::PixelsInPlace() {
  image();
  file_.clear();  // changed in memory: never let go and read back
  return image_;
}

void Sprite::SetImage(Image image) {
  image_ = std::move(image);
  width_ = image_.width;
  height_ = image_.height;
  file_.clear();
  ++version_;
}

bool Sprite::ReleasePixels() {
  if (file_.empty() || image_.Empty()) return false;
  image_ = Image();
  return true;
}

std::shared_ptr<Sprite> Sprite::FromFile(const std::string& file) {
  // A whole-looking file is decoded when it is first drawn: a scene holds pictures it may never
  // show (a loading screen, a popup), and those need not take their pixels' memory.
  int w = 0, h = 0;
  if (ProbePicture(file, w, h)) {
    auto sprite = std::make_shared<Sprite>();
    sprite->width_ = w;
    sprite->height_ = h;
    sprite->file_ = file;
    sprite->SetName(std::filesystem::path(file).stem().string());
    return sprite;
  }
  Image image;
  std::string error;
  if (!DecodePng(file, image, &error)) {
    Log::Error(file + ": " + error);
    return nullptr;
  }
  auto sprite = std::make_shared<Sprite>(std::move(image));
  sprite->SetName(std::filesystem::path(file).stem().string());
  sprite->file_ = file;
  return sprite;
}

}  // namespace engine
