// The SDL2_mixer backend: one mixer channel per voice slot (channels are added
// as slots are), each voice's clip handed over as a chunk that points into the
// clip's samples, which the voice keeps alive while it plays. Positions are
// counted from the samples the channel has actually mixed, so they stay exact
// also when a driver runs faster than real time (the "disk" driver).
// Only one can be open at a time (SDL_mixer's state is global).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_mixer.h"

namespace engine {

struct SdlMixerOptions {
  /// Sample frames per device buffer. 2048 (46 ms) rather than 1024: the audio thread wakes once
  /// a buffer even when only the music plays, and on an idle menu those wakeups were the larger
  /// part of the app's CPU (0.49 % of a core at 1024, of which 0.33 % the switches alone); a tap's
  /// sound starts at most 23 ms later for it.
  int bufferFrames = 2048;
  /// Every voice's volume is scaled by this, leaving headroom so that several
  /// voices at full volume do not clip.
  float masterScale = 0.8f;
  /// Mixer channels allocated at open; more are added as voices need them.
  int initialChannels = 16;
};

class SdlMixer final : public AudioMixer {
 public:
  /// Opens the audio device (the driver SDL_AUDIODRIVER names, or SDL's
  /// choice) at 44100 Hz, 16-bit stereo. Returns nullptr with *error set
  /// (when given) if there is no device or a mixer is already open.
  static std::unique_ptr<SdlMixer> Create(const SdlMixerOptions& options, std::string* error);
  ~SdlMixer() override;

  std::string_view BackendName() const override { return "sdl"; }
  /// The SDL driver in use ("pulseaudio", "dummy", "disk", ...).
  const std::string& Driver() const { return driver_; }
  /// Mixer channels allocated now.
  int ChannelCount() const { return allocated_; }

 protected:
  void OnSlots(size_t count) override;
  void OnStart(uint32_t slot, const AudioClip& clip, int64_t fromFrame, bool loop, float gain) override;
  void OnHalt(uint32_t slot) override;
  void OnPause(uint32_t slot) override;
  void OnResume(uint32_t slot) override;
  void OnGain(uint32_t slot, float gain) override;
  int64_t OnPlayed(uint32_t slot) override;
  bool OnEnded(uint32_t slot) override;
  void OnAdvance(double seconds) override {}
  void OnShutdown() override;

 private:
  struct Channel;
  explicit SdlMixer(const SdlMixerOptions& options);
  void StartStream(uint32_t slot, const AudioClip& clip, int64_t fromFrame, bool loop, float gain);

  SdlMixerOptions options_;
  std::string driver_;
  int allocated_ = 0;
  /// Owned one by one: the audio thread holds pointers to them.
  std::vector<std::unique_ptr<Channel>> channels_;
  bool open_ = false;
};

}  // namespace engine
