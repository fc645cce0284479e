// The decoder a build plays clips with when nobody chose one: each build
// links exactly one of ffmpeg/default_backend.cpp (desktop) and
// web/default_backend.cpp (browser).
#pragma once

#include <memory>

#include "engine/video/video_decoder.h"

namespace engine {

std::unique_ptr<IVideoDecoder> CreateDefaultVideoDecoder();
const char* DefaultVideoBackendName();

}  // namespace engine
