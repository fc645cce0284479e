// The SDL2_image side of the image codecs. Internal to engine_render: the public
// entry points are in engine/render/image.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/image.h"

namespace engine::sdl {

/// Decodes JPEG bytes into RGBA8 with SDL2_image; false with a reason on failure.
bool DecodeJpeg(const uint8_t* data, size_t size, Image& out, std::string* error);

}  // namespace engine::sdl
