/*
 * Holds the device code that needs no backend, while Create hands opening over to the SDL device.
 * Textures enter a shared live set when built, leave it when destroyed, and draw content ids from
 * one shared counter. DrawQuad reduces to one DrawGeometry call of two triangles.
 */
#include "engine/render/render_device.h"

#include <chrono>
#include <thread>

#include <algorithm>
#include <unordered_set>

#include "engine/render/sdl/sdl_render_device.h"

namespace engine {

// This default sleeps the full time without watching for events; zero or less returns at once.
void RenderDevice::WaitForEvents(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
namespace {
// Textures are made and freed on the render thread only.
std::unordered_set<const Texture*>& LiveTextures() {
  static std::unordered_set<const Texture*> live;
  return live;
}
std::uint64_t lastContentId = 0;
}  // namespace

Texture::Texture(int w, int h, bool renderTarget) : width_(w), height_(h), renderTarget_(renderTarget) {
  ContentChanged();
  LiveTextures().insert(this);
}

Texture::~Texture() { LiveTextures().erase(this); }

// Incrementing first makes 1 the lowest id given, so a built texture has left the default 0.
void Texture::ContentChanged() { contentId_ = ++lastContentId; }

// Looks the address up without dereferencing it; a new texture at a reused address counts as live,
// but has another content id.
bool Texture::IsLive(const Texture* texture) { return LiveTextures().count(texture) != 0; }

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

namespace engine {

WindowSize FitWindow(int width, int height, int screenWidth, int screenHeight) {
  if (width <= 0 || height <= 0 || screenWidth <= 0 || screenHeight <= 0) return {width, height};
  if (width <= screenWidth && height <= screenHeight) return {width, height};
  // The tighter side decides; the other follows the shape, rounded down so it still fits.
  double scale = std::min(static_cast<double>(screenWidth) / width, static_cast<double>(screenHeight) / height);
  int w = std::min(screenWidth, std::max(1, static_cast<int>(width * scale)));
  // A 3000 x 1 window on a 1500 x 800 screen scales by 0.5; the height truncates to 0 and is
  // raised to 1.
  int h = std::min(screenHeight, std::max(1, static_cast<int>(height * scale)));
  return {w, h};
}

}  // namespace engine
