// Plays every sound of the app: one-shot effects through a pool of reusable
// audio sources on the manager's own object, and looping music sources.
// Clips asked for by path are loaded once and remembered (a failed load too,
// so its log line comes once).
#pragma once

#include "app/util/fifo_queue.h"
#include <map>
#include <memory>
#include <string>

#include "app/util/scene_singleton.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/routine.h"

namespace Quorbel::Util {

class QBSoundManager : public SceneSingleton<QBSoundManager> {
 public:
  const char* TypeName() const override { return "QBSoundManager"; }
  void Awake() override;

  void PlaySound(std::shared_ptr<engine::AudioClip> clip, float volume);
  void PlaySound(const std::string& path, float volume);
  /// The soft click every button answers with (the common "button" sound), when a manager exists.
  static void PlayButtonClick();
  /// A routine that plays the clip once at volume 1.0 and ends when it stopped.
  engine::Routine PlaySoundASync(std::shared_ptr<engine::AudioClip> clip);
  engine::Routine PlaySoundASync(const std::string& path);
  void UnLoadSound(const std::string& path);

  void PlayBGM(const std::string& path);
  void PlayBGM(std::shared_ptr<engine::AudioClip> clip);
  /// Cross-fades from the oldest music source to the clip of path over about a second.
  engine::RoutineHandle PlayFadeIO(const std::string& path, bool isBGM);
  void PauseBGM();
  void ResumeBGM();
  void StopBGM();
  void StopAllSound();
  void MuteAllSound(bool isMute);
  std::string GetNameBGM() const;

  // Read by tests and by the scene code that checks what plays.
  const FifoQueue<engine::Ref<engine::AudioSource>>& audiosPool() const { return audiosPool_; }
  const FifoQueue<engine::Ref<engine::AudioSource>>& audioBGMPool() const { return audioBGMPool_; }
  static engine::GameObject* soundObj();

 private:
  std::shared_ptr<engine::AudioClip> ClipOf(const std::string& path);
  engine::AudioSource* TakeSource();
  engine::Routine CorPlaySound(std::shared_ptr<engine::AudioClip> clip, float volume);
  /// Fades `from` (music) out and `to` in up to `toLevel`.
  engine::Routine CorFade(engine::Ref<engine::AudioSource> from, engine::Ref<engine::AudioSource> to, float toLevel);

  std::map<std::string, std::shared_ptr<engine::AudioClip>> memorizedClip;
  FifoQueue<engine::Ref<engine::AudioSource>> audiosPool_;
  FifoQueue<engine::Ref<engine::AudioSource>> audioBGMPool_;
};

}  // namespace Quorbel::Util
