// The decoder and the media backend a build plays clips with when nobody
// chose one: each build links exactly one of ffmpeg/default_backend.cpp
// (desktop) and web/default_backend.cpp (browser).
#pragma once

#include <memory>

#include "engine/video/media_playback.h"
#include "engine/video/video_decoder.h"

namespace engine {

std::unique_ptr<IVideoDecoder> CreateDefaultVideoDecoder();
const char* DefaultVideoBackendName();
/// The player screen's backend when none was set (MediaBackend::SetFactory).
std::unique_ptr<IMediaPlayback> CreateDefaultMediaPlayback(MediaBackend::Host host);

}  // namespace engine
