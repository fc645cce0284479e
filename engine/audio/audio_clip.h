// Audio clips: a sound decoded once, at load, into 16-bit PCM in the one
// format every mixer backend plays (44100 Hz, interleaved stereo), so a voice
// never converts while it plays and a clip's length is known exactly without
// any audio device. Decoding lives in codec/ (SDL's WAV reader, libvorbisfile).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  /// The format of every clip's samples.
  static constexpr int kFrequency = 44100;
  static constexpr int kChannels = 2;

  /// Decodes a WAV or Ogg Vorbis file (chosen by its contents, not its name).
  /// Returns nullptr and sets *error (when given) if the file is missing or
  /// does not decode. The clip's name is the file name without extension.
  static std::shared_ptr<AudioClip> Load(const std::string& path, std::string* error);
  /// Same from bytes in memory.
  static std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string name,
                                           std::string* error);
  /// A clip from samples already in the clip format (interleaved stereo at
  /// kFrequency); an odd trailing sample is dropped.
  static std::shared_ptr<AudioClip> FromPcm(std::string name, std::vector<int16_t> interleaved);

  const std::string& name() const { return name_; }
  /// Seconds, from the sample count.
  double length() const { return static_cast<double>(samples()) / kFrequency; }
  int frequency() const { return kFrequency; }
  int channels() const { return kChannels; }
  /// Sample frames (one sample per channel each).
  int64_t samples() const { return static_cast<int64_t>(pcm_.size() / kChannels); }
  /// Interleaved samples, left first.
  std::span<const int16_t> pcm() const { return pcm_; }
  size_t byteSize() const { return pcm_.size() * sizeof(int16_t); }

  AudioClip(std::string name, std::vector<int16_t> interleaved);

 private:
  std::string name_;
  std::vector<int16_t> pcm_;
};

}  // namespace engine
