/*
 * Turns sound files or raw samples into clips in one of two forms: whole 16-bit PCM, or compressed
 * bytes with a known frame count. Both loaders read the file with ReadFile and name the clip after
 * the file's stem. Load always goes on to Decode, while LoadForPlay first tries to keep a long Ogg
 * Vorbis file compressed and falls back to Decode. Failures come back as nullptr plus a message,
 * running out of memory while reading or decoding included.
 */
#include "engine/audio/audio_clip.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "engine/audio/codec/clip_decoder.h"
#include "engine/audio/codec/vorbis_stream.h"

namespace engine {
namespace {

// Larger files are refused rather than read: no clip of this app comes near it,
// and a broken or hostile file must not exhaust memory.
constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

// The check reads pcm_, since the parameter has been moved from. With two channels at most one
// sample is left over: five samples become four, two whole frames.
AudioClip::AudioClip(std::string name, std::vector<int16_t> interleaved)
    : name_(std::move(name)), pcm_(std::move(interleaved)) {
  if (pcm_.size() % kChannels != 0) pcm_.pop_back();
}

// The frame count is taken as given, because nothing is decoded here. A non-null encoded_ is what
// makes samples(), byteSize() and streamed() treat the clip as compressed.
AudioClip::AudioClip(std::string name, std::shared_ptr<const std::vector<uint8_t>> encoded, int64_t frames)
    : name_(std::move(name)), encoded_(std::move(encoded)), streamFrames_(frames) {}

std::unique_ptr<VorbisStream> AudioClip::OpenStream() const {
  if (!encoded_) return nullptr;
  std::string error;
  return VorbisStream::Open(encoded_, error);
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, std::vector<int16_t> interleaved) {
  return std::make_shared<AudioClip>(std::move(name), std::move(interleaved));
}

namespace {
// Declares the function defined further down; both unnamed namespace blocks are the same namespace
// in this file.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes, error)) return nullptr;
  std::string why;
  auto clip = Decode(bytes, std::filesystem::path(path).stem().string(), &why);
  if (!clip) SetError(error, path + ": " + why);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadForPlay(const std::string& path, std::string* error,
                                                  size_t streamAboveBytes) {
  // Held by shared_ptr so that a streamed clip can keep these very bytes after this function
  // returns, without a copy.
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  if (!ReadFile(path, *bytes, error)) return nullptr;
  if (ClipDecoder::Sniff(*bytes) == ClipDecoder::Format::OggVorbis) {
    std::string why;
    // The size compared is the decoded one. At the default limit of 1048576 bytes, 262144 frames
    // (times 2 channels, times 2 bytes) are still decoded whole, and one more frame streams. The
    // probing stream is dropped afterwards; players get their own from OpenStream. If opening
    // fails, Decode below gets its try and supplies the error.
    if (auto stream = VorbisStream::Open(bytes, why);
        stream && static_cast<size_t>(stream->frames()) * kChannels * sizeof(int16_t) > streamAboveBytes) {
      return std::make_shared<AudioClip>(std::filesystem::path(path).stem().string(),
                                         std::shared_ptr<const std::vector<uint8_t>>(bytes), stream->frames());
    }
  }
  std::string why;
  auto clip = Decode(*bytes, std::filesystem::path(path).stem().string(), &why);
  if (!clip) SetError(error, path + ": " + why);
  return clip;
}

namespace {
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error) {
  std::error_code ec;
  const std::filesystem::path file(path);
  // The error_code overload reports a missing file through ec instead of throwing, and the size is
  // known before any memory is taken.
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    SetError(error, path + ": cannot read (" + ec.message() + ")");
    return false;
  }
  if (size > kMaxFileBytes) {
    SetError(error, path + ": too large for a sound (" + std::to_string(size) + " bytes)");
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    SetError(error, path + ": cannot open");
    return false;
  }
  try {
    // Stream buffer iterators hand over raw bytes, with no whitespace skipped.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::bad_alloc&) {
    SetError(error, path + ": out of memory while reading");
    return false;
  }
  return true;
}
}  // namespace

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
  // Input that decodes to nothing counts as a failure, so a clip from here has at least one
  // sample.
  if (pcm.empty()) {
    SetError(error, "contains no samples");
    return nullptr;
  }
  return std::make_shared<AudioClip>(std::move(name), std::move(pcm));
}

}  // namespace engine
