// A sound on a scene object: a clip played through one voice of the engine's
// mixer, with volume, loop, mute, play / pause / stop and its playing state.
// Disabling or destroying the source stops it.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace engine {

class AudioSource : public Component {
 public:
  ~AudioSource() override;
  const char* TypeName() const override { return "AudioSource"; }
  void Deserialize(FieldReader& in) override;
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  std::shared_ptr<AudioClip> clip() const { return clip_; }
  void SetClip(std::shared_ptr<AudioClip> clip);
  float volume() const { return volume_; }
  void SetVolume(float v);
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  bool mute() const { return mute_; }
  void SetMute(bool mute);
  bool playOnAwake = false;

  void Play();
  void Pause();
  void UnPause();
  void Stop();
  bool isPlaying() const;
  /// Seconds into the clip.
  float time() const;
  void SetTime(float seconds);

 private:
  AudioMixer* Mixer() const;
  VoiceId Voice();
  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  VoiceId voice_{};
  AudioMixer* voiceMixer_ = nullptr;
};

/// The engine's sound output: owns the mixer and moves it on once a frame.
class AudioSystem : public System {
 public:
  /// Headless runs get the null mixer unless TIDELET_AUDIO=sdl asks for real
  /// output (e.g. with SDL_AUDIODRIVER=disk to capture it).
  static AudioSystem* Install(Engine& engine, bool headless);
  static AudioSystem* Current();
  ~AudioSystem() override;
  AudioMixer& mixer() { return *mixer_; }
  void Animate() override;
  void Shutdown() override;

 private:
  explicit AudioSystem(std::unique_ptr<AudioMixer> mixer);
  std::unique_ptr<AudioMixer> mixer_;
};

/// Registers "AudioSource" and the clip loader (".wav", ".ogg").
void RegisterAudioComponents();

}  // namespace engine
