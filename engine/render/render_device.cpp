#include "engine/render/render_device.h"

#include "engine/render/sdl/sdl_render_device.h"

namespace engine {

std::unique_ptr<RenderDevice> RenderDevice::Create(const DeviceOptions& options, std::string* error) {
  return sdl::SdlRenderDevice::Open(options, error);
}

void RenderDevice::DrawQuad(const Texture* texture, const std::array<Vector2, 4>& corners, Rect uv, Color color) {
  const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.width, v1 = uv.y + uv.height;
  const Vertex vertices[4] = {
      {corners[0], color, {u0, v0}},
      {corners[1], color, {u1, v0}},
      {corners[2], color, {u1, v1}},
      {corners[3], color, {u0, v1}},
  };
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  DrawGeometry(texture, vertices, 4, kIndices, 6);
}

}  // namespace engine
