#include "engine/audio/codec/clip_decoder.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/audio/audio_clip.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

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
  const size_t padFrames = 8192;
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

bool DecodeWav(std::span<const uint8_t> bytes, std::vector<int16_t>& out, std::string& error) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SdlError("cannot read WAV");
    return false;
  }
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
    error = SdlError("not a readable WAV file");
    return false;
  }
  std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(buffer, &SDL_FreeWAV);
  return Convert(spec.format, spec.channels, spec.freq, buffer, length, out, error);
}

bool DecodeVorbis(std::span<const uint8_t> bytes, std::vector<int16_t>& out, std::string& error) {
  int channels = 0;
  int rate = 0;
  short* samples = nullptr;
  const int frames =
      stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &samples);
  std::unique_ptr<short, decltype(&std::free)> owned(samples, &std::free);
  if (frames < 0 || !samples || channels < 1) {
    error = "not a readable Ogg Vorbis file";
    return false;
  }
  return Convert(AUDIO_S16SYS, channels, rate, reinterpret_cast<const uint8_t*>(samples),
                 static_cast<size_t>(frames) * channels * sizeof(short), out, error);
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
