// Copies between SDL surfaces and engine Images. Internal to engine_render.
#pragma once

#include <SDL.h>

#include <string>

#include "engine/render/image.h"

namespace engine::sdl {

/// Converts any SDL surface into an RGBA8 Image (row 0 at the top); false with a reason on failure.
bool SurfaceToImage(SDL_Surface* surface, Image& out, std::string* error);

}  // namespace engine::sdl
