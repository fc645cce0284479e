#include "engine/video/web/web_video_decoder.h"

#include <filesystem>

#include "engine/audio/scene/audio_source.h"
#include "engine/core/log.h"
#include "engine/video/web/mp4_header.h"

namespace engine {
namespace {

// How far the element may fall behind the player's clock before it is moved
// on (a late start while the browser loads, a muted restart). It is never
// moved back: when the player's clock is the slower one (a scripted session
// steps it a fixed 1/60 s a frame, however slow the frames), the element
// plays on at its own pace and keeps its last picture until the player ends.
constexpr double kMaxDrift = 0.5;

}  // namespace

WebVideoDecoder::~WebVideoDecoder() {
  if (video_.IsOpen())
    Log::Debug("video: " + std::filesystem::path(file_).filename().string() + " showed " + std::to_string(pictures_) +
               " pictures from the browser (moved to the player's clock " + std::to_string(moves_) + " times)");
}

bool WebVideoDecoder::Open(const std::string& file, std::string* error) {
  Mp4Header header;
  if (!ReadMp4Header(file, &header, error)) return false;
  if (header.width <= 0 || header.height <= 0 || header.width > kMaxImageSide || header.height > kMaxImageSide) {
    if (error) *error = file + ": no picture track of a usable size";
    return false;
  }
  info_.width = header.width;
  info_.height = header.height;
  info_.duration = header.duration;
  info_.hasAudio = header.hasAudio;
  file_ = file;
  pictures_ = moves_ = 0;
  started_ = errorLogged_ = false;
  video_.Open(file);
  return true;
}

bool WebVideoDecoder::FrameAt(double seconds, Image& out) {
  if (!video_.IsOpen()) return false;
  bool changed = false;
  // Until the browser shows the first picture, a black one of the clip's size.
  if (out.width != info_.width || out.height != info_.height || out.Empty()) {
    out.Reset(info_.width, info_.height, Rgba8{0, 0, 0, 255});
    changed = true;
  }
  if (!started_ && seconds > 0) {
    started_ = true;
    if (AudioSystem* audio = AudioSystem::Current(); audio && audio->mixer().MasterMute()) video_.SetVolume(0);
    video_.Play();
  }
  if (started_ && !video_.Ended() && video_.CanPlay() && seconds < info_.duration &&
      seconds - video_.CurrentTime() > kMaxDrift) {
    video_.Seek(seconds);
    ++moves_;
  }
  if (!errorLogged_) {
    if (const std::string why = video_.Error(); !why.empty()) {
      errorLogged_ = true;
      Log::Error("video: " + why);
    }
  }
  if (video_.CopyPicture(out, info_.width, info_.height)) {
    ++pictures_;
    changed = true;
  }
  return changed;
}

bool WebVideoDecoder::Seek(double seconds) {
  if (!video_.IsOpen()) return false;
  video_.Seek(seconds);
  return true;
}

}  // namespace engine
