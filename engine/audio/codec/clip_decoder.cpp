#include "engine/audio/codec/clip_decoder.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/codec/memory_file.h"

#include <vorbis/vorbisfile.h>

namespace engine {
namespace {

std::string SdlError(const char* what) {
  const char* text = SDL_GetError();
  return std::string(what) + (text && *text ? std::string(": ") + text : std::string());
}

// Converts whole frames of any SDL sample format, rate and channel count into
// the clip format. Mono at the clip rate is widened by hand so that its samples
// reach the clip unchanged.
bool Convert(SDL_AudioFormat format, int channels, int rate, const uint8_t* data, size_t bytes,
             std::vector<int16_t>& out, std::string& error) {
  if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
    error = "unsupported layout (" + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz)";
    return false;
  }
  const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
  bytes -= bytes % frameBytes;
  if (bytes > static_cast<size_t>(INT_MAX)) {
    error = "too long to convert";
    return false;
  }
  const size_t frames = bytes / frameBytes;
  if (format == AUDIO_S16SYS && rate == AudioClip::kFrequency && channels <= 2) {
    out.resize(frames * AudioClip::kChannels);
    if (channels == 2) {
      std::memcpy(out.data(), data, bytes);
    } else {
      const auto* mono = reinterpret_cast<const int16_t*>(data);
      for (size_t i = 0; i < frames; ++i) {
        int16_t s;
        std::memcpy(&s, mono + i, sizeof s);
        out[2 * i] = s;
        out[2 * i + 1] = s;
      }
    }
    return true;
  }
  std::unique_ptr<SDL_AudioStream, decltype(&SDL_FreeAudioStream)> stream(
      SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS, AudioClip::kChannels,
                         AudioClip::kFrequency),
      &SDL_FreeAudioStream);
  if (!stream) {
    error = SdlError("cannot convert");
    return false;
  }
  // SDL's resampler keeps back the last stretch of its input even when
  // flushed; silence after the sound pushes all of it out, and the result is
  // cut to the length the sound has at the clip rate.
  // SDL holds back about 512 frames at the clip rate, more input frames when
  // the input rate is higher.
  const size_t padFrames = 1024 * (1 + static_cast<size_t>((rate + AudioClip::kFrequency - 1) / AudioClip::kFrequency));
  const std::vector<uint8_t> silence(padFrames * frameBytes, format == AUDIO_U8 ? 0x80 : 0x00);
  if (SDL_AudioStreamPut(stream.get(), data, static_cast<int>(bytes)) != 0 ||
      SDL_AudioStreamPut(stream.get(), silence.data(), static_cast<int>(silence.size())) != 0 ||
      SDL_AudioStreamFlush(stream.get()) != 0) {
    error = SdlError("conversion failed");
    return false;
  }
  const int available = SDL_AudioStreamAvailable(stream.get());
  out.resize(static_cast<size_t>(available) / sizeof(int16_t));
  const int got = SDL_AudioStreamGet(stream.get(), out.data(), available);
  if (got < 0) {
    error = SdlError("conversion failed");
    return false;
  }
  const auto expected = static_cast<size_t>(
      (static_cast<uint64_t>(frames) * AudioClip::kFrequency + static_cast<uint64_t>(rate) / 2) / rate);
  out.resize(std::min(static_cast<size_t>(got) / sizeof(int16_t), expected * AudioClip::kChannels));
  out.resize(out.size() - out.size() % AudioClip::kChannels);
  return true;
}

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint64_t Le64(const uint8_t* p) { return Le32(p) | static_cast<uint64_t>(Le32(p + 4)) << 32; }

// SDL's reader allocates what the data chunk claims before it reads, so a
// 56-byte file claiming 4 GB would ask for 4 GB. Every chunk must fit in the
// file (RF64 keeps the true data size in its "ds64" chunk).
bool ChunksFit(std::span<const uint8_t> bytes, std::string& error) {
  const bool rf64 = std::memcmp(bytes.data(), "RF64", 4) == 0;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + at;
    uint64_t size = Le32(chunk + 4);
    const size_t room = bytes.size() - at - 8;
    if (rf64 && std::memcmp(chunk, "ds64", 4) == 0 && size >= 16 && room >= 16) {
      const uint64_t dataSize = Le64(chunk + 16);
      if (dataSize > bytes.size()) {
        error = "not a readable WAV file: its data claims " + std::to_string(dataSize) + " bytes in a file of " +
                std::to_string(bytes.size());
        return false;
      }
    }
    // In RF64 a size of 0xFFFFFFFF means "see ds64"; that one was checked.
    if (rf64 && size == 0xFFFFFFFFu) return true;
    if (size > room) {
      std::string name(reinterpret_cast<const char*>(chunk), 4);
      for (char& c : name)
        if (c < 0x20 || c > 0x7e) c = '?';
      error = "not a readable WAV file: chunk '" + name + "' claims " +
              std::to_string(size) + " bytes, " + std::to_string(room) + " follow";
      return false;
    }
    at += 8 + static_cast<size_t>(size) + (size & 1);
  }
  return true;
}

bool DecodeWav(std::span<const uint8_t> bytes, std::vector<int16_t>& out, std::string& error) {
  if (!ChunksFit(bytes, error)) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SdlError("cannot read WAV");
    return false;
  }
  SDL_AudioSpec layout;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &layout, &buffer, &length)) {
    error = SdlError("not a readable WAV file");
    return false;
  }
  std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(buffer, &SDL_FreeWAV);
  return Convert(layout.format, layout.channels, layout.freq, buffer, length, out, error);
}

// Longer sounds are refused: no clip of this app comes near it, and a damaged
// file must not be able to claim unbounded memory.
constexpr int64_t kMaxSeconds = 15 * 60;

bool DecodeVorbis(std::span<const uint8_t> bytes, std::vector<int16_t>& out, std::string& error) {
  OggMemoryFile file{bytes};
  OggVorbis_File vf;
  if (ov_open_callbacks(&file, &vf, nullptr, 0, OggMemoryFile::kCallbacks) != 0) {
    error = "not a readable Ogg Vorbis file";
    return false;
  }
  std::unique_ptr<OggVorbis_File, decltype(&ov_clear)> owned(&vf, &ov_clear);
  const vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->channels < 1 || info->rate < 1) {
    error = "Ogg Vorbis file without a usable stream";
    return false;
  }
  const int channels = info->channels;
  const long rate = info->rate;
  const size_t limit = static_cast<size_t>(kMaxSeconds * rate * channels);
  std::vector<int16_t> pcm;
  char buffer[16384];
  int link = 0;
  int holes = 0;
  for (;;) {
    const long got = ov_read(&vf, buffer, sizeof buffer, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &link);
    if (got == 0) break;
    if (got == OV_HOLE) {
      // A gap in the data: decoding goes on after it, but a file that is
      // nothing but gaps is not a sound.
      if (++holes > 1000) {
        error = "damaged Ogg Vorbis data";
        return false;
      }
      continue;
    }
    if (got < 0) {
      error = "damaged Ogg Vorbis data";
      return false;
    }
    const vorbis_info* now = ov_info(&vf, link);
    if (!now || now->channels != channels || now->rate != rate) {
      error = "Ogg Vorbis streams of different formats in one file";
      return false;
    }
    const size_t samples = static_cast<size_t>(got) / sizeof(int16_t);
    if (pcm.size() + samples > limit) {
      error = "longer than " + std::to_string(kMaxSeconds / 60) + " minutes";
      return false;
    }
    const size_t at = pcm.size();
    pcm.resize(at + samples);
    std::memcpy(pcm.data() + at, buffer, samples * sizeof(int16_t));
  }
  return Convert(AUDIO_S16SYS, channels, static_cast<int>(rate), reinterpret_cast<const uint8_t*>(pcm.data()),
                 pcm.size() * sizeof(int16_t), out, error);
}

}  // namespace

ClipDecoder::Format ClipDecoder::Sniff(std::span<const uint8_t> bytes) {
  auto at = [&](size_t offset, const char* tag) {
    return bytes.size() >= offset + 4 && std::memcmp(bytes.data() + offset, tag, 4) == 0;
  };
  if ((at(0, "RIFF") || at(0, "RF64")) && at(8, "WAVE")) return Format::Wav;
  if (at(0, "OggS")) return Format::OggVorbis;
  return Format::Unknown;
}

bool ClipDecoder::Decode(std::span<const uint8_t> bytes, std::vector<int16_t>& out, std::string& error) {
  out.clear();
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = "too large for a sound";
    return false;
  }
  switch (Sniff(bytes)) {
    case Format::Wav:
      return DecodeWav(bytes, out, error);
    case Format::OggVorbis:
      return DecodeVorbis(bytes, out, error);
    case Format::Unknown:
      break;
  }
  error = bytes.empty() ? "empty file" : "not a WAV or Ogg Vorbis file";
  return false;
}

}  // namespace engine
