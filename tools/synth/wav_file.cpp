/*
 * Builds the whole WAV image, a 44-byte header followed by the samples, in one memory buffer, then
 * writes it out in one go and renames it into place.
 */
#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace synth {
namespace {

// Lowest byte first, as RIFF requires on any host: 44100 in 4 bytes becomes 44 AC 00 00 hex.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Tag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

bool WriteWav(const Sound& sound, const std::string& path, std::string& error) {
  const uint32_t data = static_cast<uint32_t>(sound.samples.size() * 2);
  std::vector<uint8_t> bytes;
  bytes.reserve(44 + data);
  Tag(bytes, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
  Put(bytes, 36 + data, 4);
  Tag(bytes, "WAVE");
  Tag(bytes, "fmt ");
  Put(bytes, 16, 4);
  Put(bytes, 1, 2);  // PCM
  Put(bytes, static_cast<uint32_t>(sound.channels), 2);
  Put(bytes, static_cast<uint32_t>(sound.rate), 4);
  Put(bytes, static_cast<uint32_t>(sound.rate * sound.channels * 2), 4);
  Put(bytes, static_cast<uint32_t>(sound.channels * 2), 2);
  Put(bytes, 16, 2);
  Tag(bytes, "data");
  Put(bytes, data, 4);
  for (double x : sound.samples) {
    // Symmetric scaling: 1.0 gives 32767, -1.0 gives -32767, and louder samples clip instead of
    // wrapping round.
    const auto s = static_cast<int16_t>(std::clamp(std::lround(x * 32767.0), -32767l, 32767l));
    Put(bytes, static_cast<uint16_t>(s), 2);
  }

  const std::filesystem::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  const std::filesystem::path temp = target.string() + ".part";
  {
    // The inner scope closes the stream before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      error = "cannot write " + temp.string();
      return false;
    }
  }
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    error = "cannot rename " + temp.string() + " to " + path + ": " + ec.message();
    // Reuses ec, so the message has to be built first.
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace synth
