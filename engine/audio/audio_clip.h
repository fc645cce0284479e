// Audio clips: a sound decoded once, at load, into 16-bit PCM in the one
// format every mixer backend plays (44100 Hz, interleaved stereo), so a voice
// never converts while it plays and a clip's length is known exactly without
// any audio device. Decoding lives in codec/ (SDL's WAV reader, libvorbisfile).
// Long Ogg Vorbis sounds (music) loaded for play stay compressed instead and
// are decoded while they play (streamed()).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class VorbisStream;

class AudioClip {
 public:
  /// The format of every clip's samples.
  static constexpr int kFrequency = 44100;
  static constexpr int kChannels = 2;
  /// Decoded size above which LoadForPlay streams (about six seconds).
  static constexpr size_t kStreamAboveBytes = 1u << 20;

  /// Decodes a WAV or Ogg Vorbis file (chosen by its contents, not its name).
  /// Returns nullptr and sets *error (when given) if the file is missing or
  /// does not decode. The clip's name is the file name without extension.
  static std::shared_ptr<AudioClip> Load(const std::string& path, std::string* error);
  /// Load() for playing: an Ogg Vorbis file in the clip's rate that would decode to more than
  /// kStreamAboveBytes stays compressed and is decoded while it plays (pcm() is then empty).
  static std::shared_ptr<AudioClip> LoadForPlay(const std::string& path, std::string* error,
                                                size_t streamAboveBytes = kStreamAboveBytes);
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
  int64_t samples() const { return encoded_ ? streamFrames_ : static_cast<int64_t>(pcm_.size() / kChannels); }
  /// Interleaved samples, left first; empty for a streamed clip.
  std::span<const int16_t> pcm() const { return pcm_; }
  /// Bytes the clip holds in memory (compressed for a streamed clip).
  size_t byteSize() const { return encoded_ ? encoded_->size() : pcm_.size() * sizeof(int16_t); }
  /// Whether the clip is kept compressed and decoded while it plays.
  bool streamed() const { return encoded_ != nullptr; }
  /// A decoder of a streamed clip, at its start; nullptr for a decoded clip.
  std::unique_ptr<VorbisStream> OpenStream() const;

  AudioClip(std::string name, std::vector<int16_t> interleaved);
  /// A streamed clip of Ogg Vorbis bytes with `frames` sample frames.
  AudioClip(std::string name, std::shared_ptr<const std::vector<uint8_t>> encoded, int64_t frames);

 private:
  std::string name_;
  std::vector<int16_t> pcm_;
  std::shared_ptr<const std::vector<uint8_t>> encoded_;
  int64_t streamFrames_ = 0;
};

}  // namespace engine
