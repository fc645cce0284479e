#include "engine/video/default_backend.h"

#include "engine/video/ffmpeg/ffmpeg_video_decoder.h"

namespace engine {

std::unique_ptr<IVideoDecoder> CreateDefaultVideoDecoder() { return std::make_unique<FfmpegVideoDecoder>(); }
const char* DefaultVideoBackendName() { return "ffmpeg"; }

}  // namespace engine
