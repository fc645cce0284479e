// Which of SDL's renderers a device asks for. Without a graphics card, Mesa's
// OpenGL is itself a software rasteriser (llvmpipe): it costs a hundred
// megabytes, a pool of threads and more than twice the CPU of SDL's own
// software renderer for the same frames, and its window maps later. So a
// window on a machine with no GPU device draws in software unless
// SDL_RENDER_DRIVER names a renderer.
#pragma once

#include <string>

namespace engine::sdl {

/// Whether the folder `devRoot` (normally "/dev") holds a GPU device: a DRM
/// node ("dri/card*", "dri/renderD*") or a proprietary driver's
/// ("nvidia0"...). Only the names are looked at.
bool HasGpuDevice(const std::string& devRoot = "/dev");

struct RendererChoiceInput {
  bool forceSoftware = false;  ///< the caller asks for software
  bool headless = false;       ///< an offscreen device
  std::string named;           ///< SDL_RENDER_DRIVER ("" when unset)
  bool gpuPresent = true;      ///< HasGpuDevice() on systems that have /dev
};

/// Whether to draw with SDL's software renderer: when the caller forces it
/// (sanitizer runs); else as SDL_RENDER_DRIVER names ("software", or another
/// renderer SDL then picks); else in software when headless (the same frames
/// on every machine) or without a GPU.
bool DrawInSoftware(const RendererChoiceInput& in);

}  // namespace engine::sdl
