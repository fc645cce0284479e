#include "engine/video/default_backend.h"

#include "engine/video/desktop/desktop_media_playback.h"
#include "engine/video/ffmpeg/ffmpeg_video_decoder.h"

namespace engine {

std::unique_ptr<IVideoDecoder> CreateDefaultVideoDecoder() { return std::make_unique<FfmpegVideoDecoder>(); }
const char* DefaultVideoBackendName() { return "ffmpeg"; }

std::unique_ptr<IMediaPlayback> CreateDefaultMediaPlayback(MediaBackend::Host host) {
  return std::make_unique<DesktopMediaPlayback>(std::move(host));
}

}  // namespace engine
