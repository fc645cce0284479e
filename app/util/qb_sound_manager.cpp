/*
 * Plays effects and music through AudioSource components added to the manager's own object. An
 * effect runs as a routine that takes a source, waits for it to stop and puts it back disabled for
 * the next effect. Music sources queue up oldest first, and the fade, pause, resume and name
 * methods work on the first one still alive. Both queues hold Refs that can turn empty when a
 * source is destroyed elsewhere, so each use tests them first.
 */
#include "app/util/qb_sound_manager.h"

#include "app/util/mix_levels.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Quorbel::Util {
using engine::AudioClip;
using engine::AudioSource;
using engine::Ref;

namespace {
engine::Ref<engine::GameObject> soundObject;
const bool registered [[maybe_unused]] = engine::ClassState::Register([] { soundObject.reset(); });
}  // namespace

engine::GameObject* QBSoundManager::soundObj() { return soundObject.get(); }

void QBSoundManager::Awake() {
  SceneSingleton::Awake();
  soundObject = gameObject();
}

std::shared_ptr<AudioClip> QBSoundManager::ClipOf(const std::string& path) {
  auto it = memorizedClip.find(path);
  if (it != memorizedClip.end()) return it->second;
  auto clip = QBResourceLoader::Load<AudioClip>(path);
  memorizedClip.emplace(path, clip);
  return clip;
}

// Hands out a source that is no longer in the pool; the caller has to push it back. Empty Refs met
// on the way are dropped, and a new component is added only when no live one is left.
AudioSource* QBSoundManager::TakeSource() {
  while (!audiosPool_.empty()) {
    Ref<AudioSource> idle = audiosPool_.front();
    audiosPool_.pop_front();
    if (idle) {
      // CorPlaySound disables a source before pooling it, so it has to be enabled again before it
      // can play.
      idle->SetEnabled(true);
      return idle.get();
    }
  }
  auto* source = gameObject()->AddComponent<AudioSource>();
  source->playOnAwake = false;
  return source;
}

// The clip comes by value because the routine outlives the call that started it; a reference could
// dangle after the first co_await.
engine::Routine QBSoundManager::CorPlaySound(std::shared_ptr<AudioClip> clip, float volume) {
  Ref<AudioSource> source = TakeSource();
  source->SetClip(std::move(clip));
  source->SetVolume(volume);
  source->Play();
  while (source && source->isPlaying() && source->enabled()) co_await engine::NextFrame();
  // A source that was destroyed or disabled during the wait is not pooled. Clearing the clip keeps
  // an idle source from holding on to it.
  if (source && source->enabled()) {
    source->SetClip(nullptr);
    source->SetEnabled(false);
    audiosPool_.push_back(source);
  }
}

void QBSoundManager::PlaySound(std::shared_ptr<AudioClip> clip, float volume) {
  StartRoutine(CorPlaySound(std::move(clip), volume), "CorPlaySound");
}

void QBSoundManager::PlaySound(const std::string& path, float volume) { PlaySound(ClipOf(path), volume); }

void QBSoundManager::PlayButtonClick() {
  // Instance() makes the manager if there is none yet, and gives null when no engine is running.
  if (QBSoundManager* sound = Instance()) sound->PlaySound(QBListDataManager::GetResourceCommonBasePath("sounds") + "button", 1.0f);
}

engine::Routine QBSoundManager::PlaySoundASync(std::shared_ptr<AudioClip> clip) {
  return CorPlaySound(std::move(clip), 1.0f);
}

engine::Routine QBSoundManager::PlaySoundASync(const std::string& path) { return PlaySoundASync(ClipOf(path)); }

// Drops only the remembered pointer; other holders keep the clip alive. The next request for the
// path loads again, which also retries a remembered failure.
void QBSoundManager::UnLoadSound(const std::string& path) { memorizedClip.erase(path); }

void QBSoundManager::PlayBGM(const std::string& path) { PlayBGM(ClipOf(path)); }

void QBSoundManager::PlayBGM(std::shared_ptr<AudioClip> clip) {
  // Earlier music is not stopped: each call adds another looping source at the back of the queue,
  // until StopBGM clears them.
  auto* source = gameObject()->AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->SetClip(std::move(clip));
  source->SetLoop(true);
  source->SetVolume(MixLevels::kMusic);
  source->Play();
  audioBGMPool_.push_back(source);
}

engine::RoutineHandle QBSoundManager::PlayFadeIO(const std::string& path, bool isBGM) {
  Ref<AudioSource> from;
  // Done before the new source is queued; otherwise, with no music playing, the new source would
  // be picked as the one to fade out. Once popped, the old source is out of reach of PauseBGM and
  // GetNameBGM.
  while (!audioBGMPool_.empty() && !from) {
    from = audioBGMPool_.front();
    audioBGMPool_.pop_front();
  }
  auto* to = gameObject()->AddComponent<AudioSource>();
  to->playOnAwake = false;
  to->SetClip(ClipOf(path));
  to->SetLoop(isBGM);
  to->SetVolume(0);
  to->Play();
  (isBGM ? audioBGMPool_ : audiosPool_).push_back(to);
  return StartRoutine(CorFade(from, to, isBGM ? MixLevels::kMusic : 1.0f), "PlayFadeIO");
}

engine::Routine QBSoundManager::CorFade(Ref<AudioSource> from, Ref<AudioSource> to, float toLevel) {
  // What fades out is always music.
  float t = 0;
  while (t <= 1.0f) {
    // t counts seconds from 0: at t = 0.25 the old source is at 0.75 of the music level and the
    // new one at 0.25 of toLevel. Either may be destroyed between frames, hence the test on every
    // pass.
    if (from) from->SetVolume((1 - t) * MixLevels::kMusic);
    if (to) to->SetVolume(t * toLevel);
    t += engine::Time::deltaTime();
    co_await engine::NextFrame();
  }
  if (from) engine::Destroy(from.get());
}

void QBSoundManager::PauseBGM() {
  for (auto& s : audioBGMPool_)
    if (s) {
      s->Pause();
      return;
    }
}

void QBSoundManager::ResumeBGM() {
  // Picks by the same rule as PauseBGM, so it reaches the paused source as long as the queue's
  // first live entry has not changed.
  for (auto& s : audioBGMPool_)
    if (s) {
      s->UnPause();
      return;
    }
}

void QBSoundManager::StopBGM() {
  while (!audioBGMPool_.empty()) {
    Ref<AudioSource> s = audioBGMPool_.front();
    audioBGMPool_.pop_front();
    if (!s) continue;
    s->Stop();
    s->SetClip(nullptr);
    engine::Destroy(s.get());
  }
}

void QBSoundManager::StopAllSound() {
  StopBGM();
  while (!audiosPool_.empty()) {
    Ref<AudioSource> s = audiosPool_.front();
    audiosPool_.pop_front();
    if (!s) continue;
    s->Stop();
    s->SetClip(nullptr);
    engine::Destroy(s.get());
  }
}

void QBSoundManager::MuteAllSound(bool isMute) {
  for (auto& s : audioBGMPool_)
    if (s) s->SetMute(isMute);
  for (auto& s : audiosPool_)
    if (s) s->SetMute(isMute);
}

std::string QBSoundManager::GetNameBGM() const {
  for (auto& s : audioBGMPool_)
    if (s) return s->clip() ? s->clip()->name() : std::string();
  return {};
}

}  // namespace Quorbel::Util
