// A decoder that reads nothing of the file: a clip of a set length and size,
// whose picture is one colour that steps each second, and no sound. Lets the
// tests of what plays a clip run without decoding one.
#pragma once

#include "engine/video/video_decoder.h"

namespace engine {

class NullVideoDecoder : public IVideoDecoder {
 public:
  explicit NullVideoDecoder(double duration = 4.0, int width = 160, int height = 90);

  /// Fails only when the file does not exist.
  bool Open(const std::string& file, std::string* error) override;
  VideoInfo info() const override;
  std::vector<int16_t> DecodeAudio() override { return {}; }
  bool FrameAt(double seconds, Image& out) override;

  /// The colour shown during second `n` of the clip.
  static Rgba8 ColourOfSecond(int n);

 private:
  VideoInfo info_;
  int shownSecond_ = -1;
};

}  // namespace engine
