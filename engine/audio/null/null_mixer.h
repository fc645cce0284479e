// The silent backend, for tests and headless runs: nothing is heard, but each
// voice's position moves on by exactly the time given to Advance(), so a clip
// "plays" for its real length on the virtual clock and runs are deterministic.
#pragma once

#include <string_view>
#include <vector>

#include "engine/audio/audio_mixer.h"

namespace engine {

class NullMixer final : public AudioMixer {
 public:
  NullMixer() = default;
  ~NullMixer() override { Shutdown(); }

  std::string_view BackendName() const override { return "null"; }

 protected:
  void OnSlots(size_t count) override { channels_.resize(count); }
  void OnStart(uint32_t slot, const AudioClip& clip, int64_t fromFrame, bool loop, float gain) override;
  void OnHalt(uint32_t slot) override { channels_[slot] = Channel{}; }
  void OnPause(uint32_t slot) override { channels_[slot].paused = true; }
  void OnResume(uint32_t slot) override { channels_[slot].paused = false; }
  void OnGain(uint32_t slot, float gain) override {}
  int64_t OnPlayed(uint32_t slot) override { return channels_[slot].played; }
  bool OnEnded(uint32_t slot) override;
  void OnAdvance(double seconds) override;
  void OnShutdown() override { channels_.clear(); }

 private:
  struct Channel {
    bool running = false;
    bool paused = false;
    bool loop = false;
    int64_t remaining = 0;  ///< frames left of a non-looping start
    int64_t played = 0;
  };
  std::vector<Channel> channels_;
  /// The part of a frame that earlier Advance() calls owed, so that sixty
  /// steps of 1/60 s make exactly one second of frames.
  double carry_ = 0.0;
};

}  // namespace engine
