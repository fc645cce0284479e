// The seam between the video player and a decoding library. One decoder
// reads one file from its start: Open() and DecodeAudio() may run on any one
// thread at a time (the player prepares off the main thread), FrameAt() then
// runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace engine {

struct VideoInfo {
  int width = 0;          ///< picture size in pixels
  int height = 0;
  double duration = 0;    ///< seconds
  double frameRate = 0;   ///< pictures a second (0 when unknown)
  bool hasAudio = false;
};

class IVideoDecoder {
 public:
  virtual ~IVideoDecoder() = default;
  /// Opens the file and reads what playing needs; false with the reason.
  virtual bool Open(const std::string& file, std::string* error) = 0;
  virtual VideoInfo info() const = 0;
  /// The whole sound track as interleaved stereo 16-bit samples at 44100 Hz
  /// (the audio clips' format); empty without one or when it does not decode.
  virtual std::vector<int16_t> DecodeAudio() = 0;
  /// Decodes forward to the picture showing at `seconds` from the start and
  /// writes it to `out` when it differs from the last one written; false when
  /// nothing changed (the same picture, or past the last one). Never goes back.
  virtual bool FrameAt(double seconds, Image& out) = 0;
};

class VideoBackend {
 public:
  using Factory = std::function<std::unique_ptr<IVideoDecoder>()>;

  /// A decoder of the backend in use: the factory set for tests, else the
  /// null backend when TIDELET_VIDEO=null, else FFmpeg.
  static std::unique_ptr<IVideoDecoder> Create();
  /// The backend's name in the log ("ffmpeg", "null", a test's own).
  static std::string Name();
  /// Replaces the backend; an empty factory restores the default.
  static void SetFactory(Factory factory, std::string name = "custom");
};

}  // namespace engine
