#include "engine/audio/sdl/sdl_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/audio/codec/vorbis_stream.h"
#include "engine/core/log.h"

namespace engine {
namespace {

std::atomic<bool> gOpen{false};

constexpr int kFrameBytes = AudioClip::kChannels * static_cast<int>(sizeof(int16_t));
// Music decoded ahead per block (about 0.19 s, 32 KB): long enough to keep the decoder warm, short
// enough that one block's decoding (well under a millisecond) never holds up a device buffer.
constexpr int kDecodeBlockFrames = 8192;

std::string SdlError(const char* what) {
  const char* text = SDL_GetError();
  return std::string(what) + (text && *text ? std::string(": ") + text : std::string());
}

}  // namespace

struct SdlMixer::Channel {
  /// Bytes of this start that the audio thread has mixed.
  std::atomic<uint64_t> mixed{0};
  Mix_Chunk* chunk = nullptr;
  /// A looping start that begins mid-clip plays the clip turned round so that
  /// it still loops over the whole clip without a gap.
  std::vector<int16_t> rotated;
  bool loop = false;
  bool running = false;
  /// A streamed clip: the channel plays a short silent chunk over and over and
  /// the decoder writes the music over it, before SDL_mixer applies the volume.
  std::unique_ptr<VorbisStream> stream;
  std::vector<int16_t> silence;
  std::atomic<bool> streamEnded{false};

  static void Count(int, void*, int len, void* self) {
    static_cast<Channel*>(self)->mixed.fetch_add(static_cast<uint64_t>(len), std::memory_order_relaxed);
  }
  /// Music decoded ahead of the mixer, a block at a time: the decoder's tables stay in the cache
  /// for a whole block instead of going cold between device buffers, which halves its cost.
  std::vector<int16_t> ahead;
  size_t aheadStart = 0;  // frames of `ahead` already handed out
  size_t aheadFrames = 0;  // frames decoded into `ahead`
  bool decoderDone = false;  // the decoder has nothing more; `ahead` may still hold the last of it

  // Fills `ahead` from the decoder; the end of the file wraps for a looping voice. Fewer frames
  // (down to 0) only at the end of a voice that does not loop, or of data with nothing to play.
  void DecodeAhead() {
    aheadStart = 0;
    aheadFrames = 0;
    const size_t frames = ahead.size() / AudioClip::kChannels;
    bool wrappedEmpty = false;
    while (aheadFrames < frames && !decoderDone) {
      const size_t got = stream->Read(ahead.data() + 2 * aheadFrames, frames - aheadFrames);
      aheadFrames += got;
      if (aheadFrames == frames) break;
      // The end of the file: a looping voice goes on from its start without a gap; a wrap that
      // brings nothing twice running means there is nothing left to play.
      const bool nothingLeft = got == 0 && wrappedEmpty;
      wrappedEmpty = got == 0;
      if (!loop || nothingLeft || !stream->Seek(0)) decoderDone = true;
    }
  }

  // On SDL's audio thread; the engine's thread touches the decoder only with the channel halted
  // and this effect unregistered (both take SDL's audio lock).
  static void Decode(int, void* buffer, int len, void* self) {
    auto& c = *static_cast<Channel*>(self);
    auto* out = static_cast<int16_t*>(buffer);
    const size_t frames = static_cast<size_t>(len) / kFrameBytes;
    size_t done = 0;
    while (done < frames) {
      if (c.aheadStart == c.aheadFrames) {
        if (!c.decoderDone) c.DecodeAhead();
        if (c.aheadStart == c.aheadFrames) {
          // Ended once its last decoded frame is mixed, not when the decoder ran dry.
          c.streamEnded.store(true, std::memory_order_relaxed);
          break;
        }
      }
      const size_t n = std::min(frames - done, c.aheadFrames - c.aheadStart);
      std::memcpy(out + 2 * done, c.ahead.data() + 2 * c.aheadStart, n * kFrameBytes);
      c.aheadStart += n;
      done += n;
    }
    if (done < frames) std::memset(out + 2 * done, 0, (frames - done) * kFrameBytes);
  }
};

SdlMixer::SdlMixer(const SdlMixerOptions& options) : options_(options) {}

std::unique_ptr<SdlMixer> SdlMixer::Create(const SdlMixerOptions& options, std::string* error) {
  auto fail = [&](std::string text) -> std::unique_ptr<SdlMixer> {
    if (error) *error = std::move(text);
    return nullptr;
  };
  if (gOpen.exchange(true)) return fail("an SDL mixer is already open");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    gOpen = false;
    return fail(SdlError("SDL audio cannot start"));
  }
  // No format changes allowed: SDL converts for the device, so every clip
  // plays as decoded.
  if (Mix_OpenAudioDevice(AudioClip::kFrequency, AUDIO_S16SYS, AudioClip::kChannels,
                          std::clamp(options.bufferFrames, 256, 8192), nullptr, 0) != 0) {
    std::string text = SdlError("audio device cannot open");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gOpen = false;
    return fail(std::move(text));
  }
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency != AudioClip::kFrequency ||
      format != AUDIO_S16SYS || channels != AudioClip::kChannels) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gOpen = false;
    return fail("audio device opened in an unexpected format");
  }
  std::unique_ptr<SdlMixer> mixer(new SdlMixer(options));
  mixer->open_ = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  mixer->driver_ = driver ? driver : "";
  mixer->allocated_ = Mix_AllocateChannels(std::max(1, options.initialChannels));
  Log::Info(Format("audio: SDL mixer open (driver {0}, {1} Hz, buffer {2})",
                   {mixer->driver_, std::to_string(frequency), std::to_string(options.bufferFrames)}));
  return mixer;
}

SdlMixer::~SdlMixer() { Shutdown(); }

void SdlMixer::OnSlots(size_t count) {
  while (channels_.size() < count) channels_.push_back(std::make_unique<Channel>());
  if (static_cast<int>(count) > allocated_) {
    // Grown in steps, since every change re-allocates SDL_mixer's channel table.
    allocated_ = Mix_AllocateChannels(std::max(static_cast<int>(count), allocated_ * 2));
  }
}

void SdlMixer::OnStart(uint32_t slot, const AudioClip& clip, int64_t fromFrame, bool loop, float gain) {
  Channel& c = *channels_[slot];
  OnHalt(slot);
  if (clip.streamed()) {
    StartStream(slot, clip, fromFrame, loop, gain);
    return;
  }
  const auto pcm = clip.pcm();
  const size_t offset = static_cast<size_t>(fromFrame) * AudioClip::kChannels;
  const int16_t* data = pcm.data() + offset;
  size_t samples = pcm.size() - offset;
  if (loop && offset > 0) {
    c.rotated.resize(pcm.size());
    std::copy(pcm.begin() + static_cast<std::ptrdiff_t>(offset), pcm.end(), c.rotated.begin());
    std::copy(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(offset),
              c.rotated.begin() + static_cast<std::ptrdiff_t>(samples));
    data = c.rotated.data();
    samples = c.rotated.size();
  }
  // SDL_mixer only reads a chunk's samples (effects work on a copy), so the
  // clip's buffer can back it directly.
  c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(data)),
                              static_cast<Uint32>(samples * sizeof(int16_t)));
  if (!c.chunk) {
    Log::Warning(SdlError("audio: cannot hand a clip to the mixer"));
    return;
  }
  c.loop = loop;
  c.mixed = 0;
  // The channel is idle here, so the counter is in place before the first
  // samples are mixed (playing a busy channel would drop it again).
  if (!Mix_RegisterEffect(static_cast<int>(slot), &Channel::Count, nullptr, &c)) {
    // The voice still sounds; only its position stays at the start.
    Log::Warning(SdlError("audio: cannot follow a voice's position"));
  }
  OnGain(slot, gain);
  if (Mix_PlayChannel(static_cast<int>(slot), c.chunk, loop ? -1 : 0) < 0) {
    Log::Warning(SdlError("audio: cannot start a voice"));
    Mix_FreeChunk(c.chunk);
    c.chunk = nullptr;
    return;
  }
  c.running = true;
}

void SdlMixer::StartStream(uint32_t slot, const AudioClip& clip, int64_t fromFrame, bool loop, float gain) {
  Channel& c = *channels_[slot];
  c.stream = clip.OpenStream();
  if (!c.stream || !c.stream->Seek(fromFrame)) {
    Log::Warning("audio: cannot stream " + clip.name());
    c.stream.reset();
    return;
  }
  // A tenth of a second of silence, looped: the decoder fills it as it is mixed.
  c.silence.assign(static_cast<size_t>(AudioClip::kFrequency / 10) * AudioClip::kChannels, 0);
  c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.silence.data()),
                              static_cast<Uint32>(c.silence.size() * sizeof(int16_t)));
  if (!c.chunk) {
    Log::Warning(SdlError("audio: cannot hand a stream to the mixer"));
    c.stream.reset();
    return;
  }
  c.loop = loop;
  c.mixed = 0;
  c.streamEnded = false;
  c.ahead.assign(static_cast<size_t>(kDecodeBlockFrames) * AudioClip::kChannels, 0);
  c.aheadStart = c.aheadFrames = 0;
  c.decoderDone = false;
  // Effects run in the order registered: the music first, then the position counter.
  if (!Mix_RegisterEffect(static_cast<int>(slot), &Channel::Decode, nullptr, &c)) {
    Log::Warning(SdlError("audio: cannot stream a voice"));
    Mix_FreeChunk(c.chunk);
    c.chunk = nullptr;
    c.stream.reset();
    return;
  }
  if (!Mix_RegisterEffect(static_cast<int>(slot), &Channel::Count, nullptr, &c)) {
    Log::Warning(SdlError("audio: cannot follow a voice's position"));
  }
  OnGain(slot, gain);
  if (Mix_PlayChannel(static_cast<int>(slot), c.chunk, -1) < 0) {
    Log::Warning(SdlError("audio: cannot start a voice"));
    Mix_UnregisterAllEffects(static_cast<int>(slot));
    Mix_FreeChunk(c.chunk);
    c.chunk = nullptr;
    c.stream.reset();
    return;
  }
  c.running = true;
}

void SdlMixer::OnHalt(uint32_t slot) {
  Channel& c = *channels_[slot];
  if (c.chunk) {
    Mix_HaltChannel(static_cast<int>(slot));
    Mix_UnregisterAllEffects(static_cast<int>(slot));
    Mix_FreeChunk(c.chunk);
    c.chunk = nullptr;
  }
  c.running = false;
  c.rotated.clear();
  c.rotated.shrink_to_fit();
  c.stream.reset();
  c.silence.clear();
  c.silence.shrink_to_fit();
  c.ahead.clear();
  c.ahead.shrink_to_fit();
  c.aheadStart = c.aheadFrames = 0;
  c.decoderDone = false;
}

void SdlMixer::OnPause(uint32_t slot) {
  if (channels_[slot]->running) Mix_Pause(static_cast<int>(slot));
}

void SdlMixer::OnResume(uint32_t slot) {
  if (channels_[slot]->running) Mix_Resume(static_cast<int>(slot));
}

void SdlMixer::OnGain(uint32_t slot, float gain) {
  const float scaled = std::clamp(gain * options_.masterScale, 0.0f, 1.0f);
  Mix_Volume(static_cast<int>(slot), static_cast<int>(std::lround(scaled * MIX_MAX_VOLUME)));
}

int64_t SdlMixer::OnPlayed(uint32_t slot) {
  return static_cast<int64_t>(channels_[slot]->mixed.load(std::memory_order_relaxed) / kFrameBytes);
}

bool SdlMixer::OnEnded(uint32_t slot) {
  const Channel& c = *channels_[slot];
  // A chunk that failed to start has "ended" at once.
  if (!c.running) return true;
  if (c.stream) return !c.loop && c.streamEnded.load(std::memory_order_relaxed);
  return !c.loop && !Mix_Playing(static_cast<int>(slot));
}

void SdlMixer::OnShutdown() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (size_t i = 0; i < channels_.size(); ++i) OnHalt(static_cast<uint32_t>(i));
  channels_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
  gOpen = false;
  Log::Info("audio: SDL mixer closed");
}

}  // namespace engine
