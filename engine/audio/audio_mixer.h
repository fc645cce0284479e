// The mixer: voices that play clips, behind one interface with two backends,
// sdl/ (real sound through SDL2_mixer) and null/ (silent, positions kept on the
// caller's clock so "wait until the sound has finished" takes a clip's real
// length in headless runs). This class holds what both share: the voice
// handles and the rules of play, pause, stop, loop and seek; a backend only
// starts, halts and measures its own channels.
//
// Rules of a voice (the same on every backend):
//   - Play() starts the clip from the start, or from where SetTime() put a
//     stopped voice; on a playing or paused voice it starts over from 0.
//     Without a clip (or with an empty one) nothing starts and it returns false.
//   - Pause() holds the position; UnPause() goes on from it. IsPlaying() is
//     false while paused (IsPaused() tells the two apart).
//   - Stop(), the end of a non-looping clip and SetClip() with another clip
//     all stop the voice and put its position back to 0.
//   - A looping voice wraps to 0 at the clip's end without a gap.
//   - SetLoop() and SetTime() apply at once, also while playing.
//   - Mute silences a voice without stopping it; volume is 0..1.
// Voice handles carry a generation: a handle of a released voice is refused
// (calls do nothing and queries answer "stopped") even when its slot has been
// reused. All calls are for one thread (the engine's).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

/// Handle of one voice. A default handle names no voice.
struct VoiceId {
  uint32_t slot = 0;
  uint32_t generation = 0;  ///< 0: no voice

  explicit operator bool() const { return generation != 0; }
  bool operator==(const VoiceId&) const = default;
};

class AudioMixer {
 public:
  virtual ~AudioMixer() = default;
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  /// "sdl" or "null".
  virtual std::string_view BackendName() const = 0;

  /// A new stopped voice without a clip, volume 1, no loop, not muted; a
  /// default handle after Shutdown().
  VoiceId CreateVoice();
  /// Stops the voice and frees its slot; the handle is refused from then on.
  void ReleaseVoice(VoiceId voice);
  /// Whether the handle names a live voice of this mixer.
  bool IsVoice(VoiceId voice) const;
  /// Live voices.
  size_t VoiceCount() const { return live_; }

  void SetClip(VoiceId voice, std::shared_ptr<AudioClip> clip);
  std::shared_ptr<AudioClip> Clip(VoiceId voice) const;
  bool Play(VoiceId voice);
  void Pause(VoiceId voice);
  void UnPause(VoiceId voice);
  void Stop(VoiceId voice);
  /// Clamped to 0..1.
  void SetVolume(VoiceId voice, float volume);
  float Volume(VoiceId voice) const;
  void SetLoop(VoiceId voice, bool loop);
  bool Loop(VoiceId voice) const;
  void SetMute(VoiceId voice, bool mute);
  bool Mute(VoiceId voice) const;
  bool IsPlaying(VoiceId voice);
  bool IsPaused(VoiceId voice);
  /// Seconds into the clip.
  double Time(VoiceId voice);
  /// Moves to a position in seconds, clamped to the clip; a non-looping voice
  /// set to its very end has finished.
  void SetTime(VoiceId voice, double seconds);

  /// Silences every voice, now and later, without touching their own mute
  /// flags or volumes (a grown-up's "sound off"); false gives them back.
  void SetMasterMute(bool mute);
  bool MasterMute() const { return masterMute_; }

  /// Called once a frame with the frame's unscaled duration. The null backend
  /// moves its voices on by it; every backend retires voices that have ended.
  void Advance(double seconds);
  /// Positions and ends follow the time given to Advance rather than what the
  /// device has played: on a virtual clock (a recorded or replayed session in
  /// a window) a slow machine's frames fall behind the sound card, and a voice
  /// must end in the same frame as in the headless replay. The sound itself
  /// plays on as the device plays it.
  void SetPositionsFromAdvance(bool on) { positionsFromAdvance_ = on; }
  /// Halts every voice and closes the backend; later calls do nothing.
  void Shutdown();
  bool IsShutDown() const { return shutDown_; }

 protected:
  AudioMixer() = default;

  // What a backend does for the slot a voice lives in. Positions are sample
  // frames of the clip. Calls come only for live voices, in a consistent
  // order: Start, then any of Pause/Resume/Gain, then Halt before the next Start.
  /// More slots exist now; slot numbers run from 0 to count - 1.
  virtual void OnSlots(size_t count) = 0;
  virtual void OnStart(uint32_t slot, const AudioClip& clip, int64_t fromFrame, bool loop, float gain) = 0;
  virtual void OnHalt(uint32_t slot) = 0;
  virtual void OnPause(uint32_t slot) = 0;
  virtual void OnResume(uint32_t slot) = 0;
  virtual void OnGain(uint32_t slot, float gain) = 0;
  /// Frames played since the last start, not wrapped at the loop point.
  virtual int64_t OnPlayed(uint32_t slot) = 0;
  /// Whether a non-looping start has played to its end.
  virtual bool OnEnded(uint32_t slot) = 0;
  virtual void OnAdvance(double seconds) = 0;
  virtual void OnShutdown() = 0;

 private:
  enum class State { Stopped, Playing, Paused };
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool mute = false;
    State state = State::Stopped;
    bool started = false;  ///< the backend holds a start for this voice
    int64_t from = 0;      ///< frame the backend start began at
    int64_t cue = 0;       ///< position while stopped or paused without a start
    int64_t advanced = 0;  ///< frames Advance gave this start while it played
  };
  struct Slot {
    uint32_t generation = 1;
    bool used = false;
    Voice voice;
  };

  const Voice* Lookup(VoiceId voice) const;
  /// Lookup() that logs a refused handle.
  Voice* Find(VoiceId voice);
  const Voice* Find(VoiceId voice) const;
  /// Marks a voice stopped when its backend start has run out.
  void Retire(uint32_t slot, Voice& v);
  int64_t Position(uint32_t slot, Voice& v);
  void Halt(uint32_t slot, Voice& v);
  void Start(uint32_t slot, Voice& v, int64_t fromFrame);
  float Gain(const Voice& v) const { return v.mute || masterMute_ ? 0.0f : v.volume; }

  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
  bool shutDown_ = false;
  bool masterMute_ = false;
  bool positionsFromAdvance_ = false;
  double carry_ = 0;  ///< the part of a sample frame Advance has not handed out yet
};

enum class AudioBackend { Sdl, Null };

/// The mixer for a run: the SDL backend when asked for and the device opens,
/// otherwise the null backend. A fallback is logged with the device's error.
std::unique_ptr<AudioMixer> CreateAudioMixer(AudioBackend wanted);

}  // namespace engine
