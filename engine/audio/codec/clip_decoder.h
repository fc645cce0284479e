// Turns the bytes of a WAV or Ogg Vorbis file into samples in the clip format
// (16-bit, AudioClip::kFrequency, interleaved stereo). Needs no audio device:
// SDL's WAV reader and its converter work without the audio subsystem, and
// Vorbis is decoded by libvorbisfile (the reference decoder, which SDL_mixer
// uses too; it checks every page and refuses damaged files without harm).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class ClipDecoder {
 public:
  enum class Format { Unknown, Wav, OggVorbis };

  /// The container, from the file's first bytes.
  static Format Sniff(std::span<const uint8_t> bytes);
  /// False with a reason when the bytes are not a sound this engine reads.
  static bool Decode(std::span<const uint8_t> bytes, std::vector<int16_t>& out, std::string& error);
};

}  // namespace engine
