// Helpers of the render tests: SDL headless drivers whatever the environment says, so the
// tests draw the same pictures everywhere, and pictures saved for a person to look at.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/render/render_device.h"

namespace engine::test {

inline void UseHeadlessSdlDrivers() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

/// A headless (offscreen, software) device of `width` x `height`; nullptr with the reason.
inline std::unique_ptr<RenderDevice> OpenHeadlessDevice(int width, int height, std::string* error) {
  UseHeadlessSdlDrivers();
  DeviceOptions options;
  options.headless = true;
  options.width = width;
  options.height = height;
  return RenderDevice::Create(options, error);
}

/// Writes a picture a test made into $ENGINE_RENDER_TEST_OUTPUT/<name>.png when that folder is
/// set, so a person can look at what the renderer really drew; does nothing otherwise.
inline void SaveForInspection(const Image& image, const std::string& name) {
  const char* dir = std::getenv("ENGINE_RENDER_TEST_OUTPUT");
  if (dir && *dir) EncodePng(image, std::string(dir) + "/" + name + ".png");
}

}  // namespace engine::test
