#include "engine/render/scene/sprite.h"

#include <filesystem>

#include "engine/core/log.h"

namespace engine {

Sprite::Sprite(Image image, Vector2 pivot, float pixelsPerUnit)
    : image_(std::move(image)), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::FromFile(const std::string& file) {
  Image image;
  std::string error;
  if (!DecodePng(file, image, &error)) {
    Log::Error(file + ": " + error);
    return nullptr;
  }
  auto sprite = std::make_shared<Sprite>(std::move(image));
  sprite->SetName(std::filesystem::path(file).stem().string());
  return sprite;
}

}  // namespace engine
