/*
 * Turns a tap on one character into a sparkle, a sound and, when the rule in DoAnim allows, a
 * fresh run of its animation. Awake finds the part, the animator and the effect point; SetUtility
 * and InitObj have to supply the sounds and the entry before a tap can play the right one. CorAni
 * shows the part while the animation runs and hides it again if it is movable.
 */
#include "app/dev/musictap/music_tap_interactive.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"

namespace Quorbel::Dev {

void MusicTapInteractive::Deserialize(engine::FieldReader& in) {
  QBBaseInteractive::Deserialize(in);
  in.Read("isMovable", isMovable);
  in.Ref("aniGlow", aniGlow);
}

void MusicTapInteractive::RegisterComponent() {
  engine::ComponentRegistry::Add<MusicTapInteractive>("MusicTapInteractive");
}

void MusicTapInteractive::Awake() {
  engine::GameObject* part = gameObject();
  effectPos = transform()->position();
  if (isMovable) {
    engine::Transform* ch = transform()->Find("ch_pos");
    engine::Transform* fx = transform()->Find("fx_pos");
    part = ch ? ch->gameObject() : nullptr;
    if (fx) effectPos = fx->position();
  }
  chObj = part;
  chAni = part ? part->GetComponent<engine::Animator>() : nullptr;
  if (part) part->SetActive(!isMovable);
}

void MusicTapInteractive::SetUtility(EffectSpawnController* effects, std::shared_ptr<Util::SoundList> soundList) {
  _effectSpawnController = effects;
  _musicTapSoundList = std::move(soundList);
}

void MusicTapInteractive::InitObj(int index) {
  nChildIndex = index;
  const int a = engine::Random::Stream("musictap").Range(0, 9);
  if (engine::Animator* animator = chAni.get()) animator->Play("idle", -1, a * 0.1f);
  if (isMovable)
    if (engine::Animator* glow = aniGlow.get()) glow->Play("idle", -1, a * 0.1f);
}

void MusicTapInteractive::TouchBeginEvent() {
  animName = "touch";
  DoAnim();
}

void MusicTapInteractive::DoAnim() {
  if (animName.empty()) return;
  engine::Animator* animator = chAni.get();
  const float t = animator ? animator->GetCurrentAnimatorStateInfo(0).normalizedTime : 0.0f;
  // Sparkle and sound come before the early return below, so a tap that does not restart the
  // animation is still answered.
  if (isParticleAble)
    if (EffectSpawnController* effects = _effectSpawnController.get()) effects->ShowEffect(effectPos, 0);
  if (_musicTapSoundList) _musicTapSoundList->PlaySound(nChildIndex);

  const bool shown = chObj && chObj->activeSelf();
  // With a part present, true only for a hidden character that has popped out: at t = 0.4 its
  // animation runs on, at 0.65 it restarts from 0.5. An always-visible one gets false and so
  // restarts at any t.
  const bool isOut = shown == isMovable;
  if (isOut && (t <= 0.5f || t >= 0.8f)) return;
  // The earlier run has to stop first, or it could hide the part in the middle of the new one.
  StopRoutine(corAni);
  corAni = StartRoutine(CorAni(shown ? 0.5f : 0.0f), "CorAni");
}

engine::Routine MusicTapInteractive::CorAni(float normalizeFrame) {
  engine::Ref<engine::GameObject> part = chObj;
  engine::Ref<engine::Animator> animator = chAni;
  if (part) part->SetActive(true);
  if (animator) {
    animator->Rebind();
    animator->Play(animName, -1, normalizeFrame);
  }
  while (animator && animator->GetCurrentAnimatorStateInfo(0).normalizedTime <= 0.9f) co_await engine::NextFrame();
  if (part) part->SetActive(!isMovable);
  corAni.reset();
}

}  // namespace Quorbel::Dev
