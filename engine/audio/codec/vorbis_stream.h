// Music that stays compressed: an Ogg Vorbis file held in memory as it is on disk and decoded a
// device buffer at a time while it plays, so a two-minute tune costs its 400 KB instead of
// 20 MB of samples. Only files already in the clip format (AudioClip::kFrequency, one or two
// channels) stream; the rest are decoded whole, where SDL can convert them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class VorbisStream {
 public:
  /// Opens the bytes; nullptr with a reason when they are not Ogg Vorbis in the clip's rate with one
  /// or two channels throughout.
  static std::unique_ptr<VorbisStream> Open(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string& error);
  ~VorbisStream();
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;

  /// Sample frames in the whole file.
  int64_t frames() const { return frames_; }
  /// Moves to a frame (clamped to the file); false when the data cannot be sought.
  bool Seek(int64_t frame);
  /// Decodes up to `count` frames of interleaved stereo into `out`; fewer only at the end of the
  /// file (0 after it). A damaged stretch is skipped, as a player would.
  size_t Read(int16_t* out, size_t count);

 private:
  struct State;
  explicit VorbisStream(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
  int64_t frames_ = 0;
};

}  // namespace engine
