// The browser edition decodes in the browser: the page's <video> element
// (H.264/AAC MP4 and VP9/Opus WebM) plays the intro and the downloaded videos.
// TIDELET_VIDEO=null still asks for the null decoder, as on the desktop.
#include "engine/video/default_backend.h"

#include <cstdlib>
#include <string_view>

#include "engine/video/desktop/desktop_media_playback.h"
#include "engine/video/web/web_media_playback.h"
#include "engine/video/web/web_video_decoder.h"

namespace engine {

std::unique_ptr<IVideoDecoder> CreateDefaultVideoDecoder() { return std::make_unique<WebVideoDecoder>(); }
const char* DefaultVideoBackendName() { return "browser"; }

std::unique_ptr<IMediaPlayback> CreateDefaultMediaPlayback(MediaBackend::Host host) {
  const char* asked = std::getenv("TIDELET_VIDEO");
  if (asked && std::string_view(asked) == "null") return std::make_unique<DesktopMediaPlayback>(std::move(host));
  return std::make_unique<WebMediaPlayback>(std::move(host));
}

}  // namespace engine
