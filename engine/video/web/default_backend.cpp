// The browser edition has no FFmpeg. Until a decoder on the page's <video>
// element lives in this folder (the browser plays H.264/AAC MP4 and VP9/Opus
// WebM itself), clips play through the null decoder: the player, its controls
// and its endings work, the picture is a stepping colour and there is no sound.
#include "engine/video/default_backend.h"

#include "engine/video/null/null_video_decoder.h"

namespace engine {

std::unique_ptr<IVideoDecoder> CreateDefaultVideoDecoder() { return std::make_unique<NullVideoDecoder>(); }
const char* DefaultVideoBackendName() { return "null"; }

}  // namespace engine
