// The browser edition's video decoder (the intro's player): the browser
// decodes, in a <video> element (browser_video.h). Open() reads the length and
// size from the file's MP4 header, since the player needs them before the
// element has looked at the file. The element starts at the first picture
// asked for after the start and keeps its own clock; a picture asked for far
// ahead of the element's moment moves the element on, so the clip ends with
// the player's clock. The sound plays in the element, not through the mixer:
// DecodeAudio() gives none.
#pragma once

#include <string>

#include "engine/video/video_decoder.h"
#include "engine/video/web/browser_video.h"

namespace engine {

class WebVideoDecoder final : public IVideoDecoder {
 public:
  ~WebVideoDecoder() override;
  bool Open(const std::string& file, std::string* error) override;
  VideoInfo info() const override { return info_; }
  std::vector<int16_t> DecodeAudio() override { return {}; }
  bool FrameAt(double seconds, Image& out) override;
  bool Seek(double seconds) override;

 private:
  BrowserVideo video_;
  VideoInfo info_;
  std::string file_;
  int pictures_ = 0;
  int moves_ = 0;  ///< times the element was moved to the player's clock
  bool started_ = false;
  bool errorLogged_ = false;
};

}  // namespace engine
