// The FFmpeg decoder: the first video stream decoded frame by frame as the
// clock asks for it and turned into RGBA (libswscale); the first audio stream
// decoded whole at open time and resampled to the audio clips' format
// (libswresample). FFmpeg's types stay inside the .cpp.
#pragma once

#include <memory>

#include "engine/video/video_decoder.h"

namespace engine {

class FfmpegVideoDecoder : public IVideoDecoder {
 public:
  FfmpegVideoDecoder();
  ~FfmpegVideoDecoder() override;

  bool Open(const std::string& file, std::string* error) override;
  VideoInfo info() const override;
  std::vector<int16_t> DecodeAudio() override;
  bool FrameAt(double seconds, Image& out) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
