// Helpers of the render tests: SDL headless drivers whatever the environment says, so the
// tests draw the same pictures everywhere, and pictures saved for a person to look at.
#pragma once

#include <cstdlib>
#include <string>

#include "engine/render/image.h"

namespace engine::test {

inline void UseHeadlessSdlDrivers() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

/// Writes a picture a test made into $ENGINE_RENDER_TEST_OUTPUT/<name>.png when that folder is
/// set, so a person can look at what the renderer really drew; does nothing otherwise.
inline void SaveForInspection(const Image& image, const std::string& name) {
  const char* dir = std::getenv("ENGINE_RENDER_TEST_OUTPUT");
  if (dir && *dir) EncodePng(image, std::string(dir) + "/" + name + ".png");
}

}  // namespace engine::test
