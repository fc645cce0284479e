#include "engine/render/scene/render_texture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/render/render_device.h"
#include "engine/render/scene/render_system.h"

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depthBuffer)
    : width_(width), height_(height), depthBuffer_(depthBuffer) {}

RenderTexture::~RenderTexture() = default;

bool RenderTexture::Create() {
  if (IsCreated()) return true;
  RenderSystem* render = RenderSystem::Current();
  RenderDevice* device = render ? render->device() : nullptr;
  if (!device) return false;
  texture_ = device->CreateRenderTarget(width_, height_);
  return texture_ != nullptr;
}

void RenderTexture::Release() { texture_.reset(); }

bool RenderTexture::IsCreated() const { return texture_ && Texture::IsLive(texture_.get()); }

bool RenderTexture::ReadPixels(Rect rect, RgbImage& out) const {
  RenderSystem* render = RenderSystem::Current();
  RenderDevice* device = render ? render->device() : nullptr;
  if (!device || !IsCreated()) {
    Log::Warning("render: ReadPixels of a render texture that was never drawn into");
    return false;
  }
  const int x0 = std::max(0, static_cast<int>(std::floor(rect.x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(rect.y)));
  const int x1 = std::min(width_, static_cast<int>(std::floor(rect.x + rect.width)));
  const int y1 = std::min(height_, static_cast<int>(std::floor(rect.y + rect.height)));
  if (x1 <= x0 || y1 <= y0) {
    Log::Warning("render: ReadPixels of an empty rectangle of a render texture");
    return false;
  }
  render->DrawTargetsNow();
  Image rgba;
  if (!device->ReadPixels(*texture_, rgba) || rgba.width != width_ || rgba.height != height_) return false;
  RgbImage picture;
  picture.width = x1 - x0;
  picture.height = y1 - y0;
  picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  uint8_t* d = picture.rgb.data();
  // Rows of the read-back start at the top; the rectangle counts from the bottom.
  for (int row = height_ - y1; row < height_ - y0; ++row) {
    const uint8_t* s = rgba.Row(row) + static_cast<size_t>(x0) * 4;
    for (int x = x0; x < x1; ++x, s += 4) {
      *d++ = s[0];
      *d++ = s[1];
      *d++ = s[2];
    }
  }
  out = std::move(picture);
  return true;
}

}  // namespace engine
