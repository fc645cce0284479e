// Helpers for the audio tests: WAV files written byte by byte, tone clips,
// environment variables set for one scope.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio_clip.h"

namespace engine::testing {

// Appends the lowest `bytes` bytes of value, low byte first, as WAV fields need: 44100 (0xAC44) in
// 4 bytes becomes 44 AC 00 00. The count must be at most 4, since shifting a 32-bit value by 32 is
// undefined.
inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

/// A canonical WAV: 8-bit or 16-bit PCM (format 1) or 32-bit float (format 3), with
/// sample values from `sample(frame, channel)` in -1..1.
template <class F>
std::vector<uint8_t> MakeWav(int rate, int channels, int bits, int64_t frames, F sample) {
  const uint32_t bytesPer = static_cast<uint32_t>(bits / 8);
  // 32-bit like the length fields in the header, so the sample data has to stay below 4 GB.
  const uint32_t data = static_cast<uint32_t>(frames) * channels * bytesPer;
  std::vector<uint8_t> out;
  out.reserve(44 + data);
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  // The RIFF size leaves out the first 8 bytes: 44 - 8 = 36 header bytes plus the samples, 2036
  // for 2000 bytes of data.
  PutLe(out, 36 + data, 4);
  tag("WAVE");
  tag("fmt ");
  PutLe(out, 16, 4);
  PutLe(out, bits == 32 ? 3 : 1, 2);
  PutLe(out, static_cast<uint32_t>(channels), 2);
  PutLe(out, static_cast<uint32_t>(rate), 4);
  PutLe(out, static_cast<uint32_t>(rate) * channels * bytesPer, 4);
  PutLe(out, static_cast<uint32_t>(channels) * bytesPer, 2);
  PutLe(out, static_cast<uint32_t>(bits), 2);
  tag("data");
  PutLe(out, data, 4);
  for (int64_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      const double v = sample(f, c);
      if (bits == 8) {
        // 8-bit WAV samples are unsigned with silence at 128, so -1..1 maps to 1..255.
        out.push_back(static_cast<uint8_t>(128 + std::lround(v * 127)));
      } else if (bits == 32) {
        float x = static_cast<float>(v);
        uint32_t u;
        // Copies the float's bit pattern; a cast to an integer would convert the value instead.
        std::memcpy(&u, &x, 4);
        PutLe(out, u, 4);
      } else {
        PutLe(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))), 2);
      }
    }
  }
  return out;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// A sine clip in the clip format.
inline std::shared_ptr<AudioClip> ToneClip(double seconds, double amplitude = 0.5, double hz = 440,
                                           std::string name = "tone") {
  const auto frames = static_cast<int64_t>(std::llround(seconds * AudioClip::kFrequency));
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
  for (int64_t i = 0; i < frames; ++i) {
    const auto s = static_cast<int16_t>(
        std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / AudioClip::kFrequency)));
    pcm[2 * i] = s;
    pcm[2 * i + 1] = s;
  }
  return AudioClip::FromPcm(std::move(name), std::move(pcm));
}

/// Sets an environment variable and puts the old value back when it ends.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied into a string at once, because the pointer from getenv may not survive the setenv
    // below.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  // Empty when the variable was not set, which differs from set to an empty string; the destructor
  // then unsets it.
  std::optional<std::string> old_;
};

/// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  // The process id keeps test programs that run side by side apart, and the counter separates
  // several folders within one process.
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("tidelet-audio-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // The overload with an error code does not throw for a failed removal, which in a destructor
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

}  // namespace engine::testing
