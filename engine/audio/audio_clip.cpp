#include "engine/audio/audio_clip.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "engine/audio/codec/clip_decoder.h"

namespace engine {
namespace {

// Larger files are refused rather than read: no clip of this app comes near it,
// and a broken or hostile file must not exhaust memory.
constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> interleaved)
    : name_(std::move(name)), pcm_(std::move(interleaved)) {
  if (pcm_.size() % kChannels != 0) pcm_.pop_back();
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, std::vector<int16_t> interleaved) {
  return std::make_shared<AudioClip>(std::move(name), std::move(interleaved));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string* error) {
  std::error_code ec;
  const std::filesystem::path file(path);
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    SetError(error, path + ": cannot read (" + ec.message() + ")");
    return nullptr;
  }
  if (size > kMaxFileBytes) {
    SetError(error, path + ": too large for a sound (" + std::to_string(size) + " bytes)");
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    SetError(error, path + ": cannot open");
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::bad_alloc&) {
    SetError(error, path + ": out of memory while reading");
    return nullptr;
  }
  std::string why;
  auto clip = Decode(bytes, file.stem().string(), &why);
  if (!clip) SetError(error, path + ": " + why);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const uint8_t> bytes, std::string name,
                                             std::string* error) {
  std::vector<int16_t> pcm;
  std::string why;
  try {
    if (!ClipDecoder::Decode(bytes, pcm, why)) {
      SetError(error, why);
      return nullptr;
    }
  } catch (const std::bad_alloc&) {
    SetError(error, "out of memory while decoding");
    return nullptr;
  }
  if (pcm.empty()) {
    SetError(error, "contains no samples");
    return nullptr;
  }
  return std::make_shared<AudioClip>(std::move(name), std::move(pcm));
}

}  // namespace engine
