/*
 * Drives one bubble from its spawn to its removal. Awake starts CorObjLifeCycle, which moves the
 * bubble up, while each tap goes through TouchBeginEvent and DoAnim to CorAni, which plays the
 * animation and sounds. The two routines share fMoveSpeed: a pop sets it to 0 and then speeds it
 * up, and the same movement loop carries the bubble away. Every way out ends in OnDisable or
 * OnDestroy, which take the bubble off the spawner's live count.
 */
#include "app/dev/bubbletap/bubble_tap_interactive.h"

#include <string>

#include "app/dev/bubbletap/bubble_spawn_controller.h"
#include "app/dev/bubbletap/bubble_tap_framework.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_sound_manager.h"
#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/physics/collider_2d.h"

namespace Quorbel::Dev {

BubbleTapInteractive::BubbleTapInteractive() {
  RegisterEvent("PlayTapSoundEvent",
                [this](const engine::AnimationEvent& e) { PlayTapSoundEvent(e.stringParameter); });
}

void BubbleTapInteractive::RegisterComponent() {
  engine::ComponentRegistry::Add<BubbleTapInteractive>("BubbleTapInteractive");
}

void BubbleTapInteractive::Deserialize(engine::FieldReader& in) {
  QBBaseInteractive::Deserialize(in);
  in.Read("nTouchCount", nTouchCount);
  in.ResourceList("stopMotionColorSprites", stopMotionColorSprites);
}

void BubbleTapInteractive::Awake() {
  engine::Transform* root = transform();
  if (engine::Transform* ch = root->Find("ch")) {
    bubbleCharator = ch->gameObject();
    stopMotionSprite = ch->gameObject()->GetComponent<engine::SpriteRenderer>();
    if (ch->childCount() > 0) chAni = ch->GetChild(0)->gameObject()->GetComponent<engine::Animator>();
  }
  if (engine::Transform* b = root->Find("bubble")) {
    bubble = b->gameObject();
    bubbleAni = b->gameObject()->GetComponent<engine::Animator>();
    if (b->childCount() > 0)
      if (engine::Transform* picture = b->GetChild(0)->Find("Bubble"))
        bubbleSprite = picture->gameObject()->GetComponent<engine::SpriteRenderer>();
  }
  // Keeps a collider that is already set.
  if (!Col) Col = gameObject()->GetComponent<engine::Collider2D>();

  OnTransActive(false);
  // Must be fixed here, before any tap, because nTouchCount falls with the taps and a big bubble
  // would end up looking small.
  isBigBubble = nTouchCount > 1;
  corLifeCycle = StartRoutine(CorObjLifeCycle(), "CorObjLifeCycle");
}

void BubbleTapInteractive::LeaveLiveCount() {
  // OnDisable and OnDestroy both call this for the same bubble; the flag keeps the count from
  // dropping twice.
  if (leftCount_) return;
  leftCount_ = true;
  BubbleSpawnController::nSpawnBubbleCount(BubbleSpawnController::nSpawnBubbleCount() - 1);
}

void BubbleTapInteractive::OnDisable() {
  QBBaseInteractive::OnDisable();
  LeaveLiveCount();
  _soundList.reset();
  StopRoutine(corLifeCycle);
  StopRoutine(corAni);
  // Deactivating a bubble is enough to remove it. The check avoids a second destroy when the
  // object is already being destroyed.
  if (!gameObject()->IsDestroying()) engine::Destroy(gameObject(), 0.5f);
}

void BubbleTapInteractive::OnDestroy() { LeaveLiveCount(); }

void BubbleTapInteractive::InitObj(float speed, int index) {
  fMoveSpeed = speed;
  nResIndex = index;
}

void BubbleTapInteractive::OnTransActive(bool isActive) {
  if (stopMotionSprite) stopMotionSprite->SetEnabled(!isActive);
  if (chAni) chAni->gameObject()->SetActive(isActive);
  if (bubble) bubble->SetActive(isActive);
}

// The move waits for its step first, so that a bubble rises at the speed its
// spawner gave it from the first step on.
engine::Routine BubbleTapInteractive::CorObjLifeCycle() {
  // The distance is tested before each step, so the bubble ends slightly past 12 units, by at most
  // one step.
  while (fMovedDistance <= fMaxMoveDistance) {
    co_await engine::NextFixedStep();
    const float step = fMoveSpeed * engine::Time::fixedDeltaTime();
    const engine::Vector3 at = transform()->position();
    transform()->SetPosition({at.x, at.y + step, at.z});
    fMovedDistance += step;
  }
  // Cleared before the deactivation, because OnDisable stops corLifeCycle and this routine is the
  // one still running.
  corLifeCycle.reset();
  gameObject()->SetActive(false);
}

void BubbleTapInteractive::TouchBeginEvent() {
  if (!isAlive) return;
  // With nTouchCount 3, the first tap gives c 3 and r 2 and shows picture 1, the second gives c 2
  // and r 1 and shows picture 0 with the yellow tint, and the third has c 1 and pops.
  const int c = nTouchCount;
  nTouchCount = c - 1;
  const int r = nTouchCount;
  if (c <= 1) {
    isAlive = false;
    fMoveSpeed = 0;
    animName = "pop";
    BubbleTapFramework::nPopBubbleCount(BubbleTapFramework::nPopBubbleCount() + 1);
  } else {
    if (stopMotionSprite && r - 1 < static_cast<int>(stopMotionColorSprites.size()))
      stopMotionSprite->sprite = stopMotionColorSprites[static_cast<size_t>(r - 1)];
    if (bubbleSprite) bubbleSprite->color = r == 1 ? kCrackedTint : engine::Color::white();
    animName = "touch";
  }
  DoAnim();
}

void BubbleTapInteractive::DoAnim() {
  if (animName.empty()) return;
  // A quick second tap cuts off the running animation and starts afresh.
  StopRoutine(corAni);
  corAni = StartRoutine(CorAni(), "CorAni");
}

void BubbleTapInteractive::PlayPopSound() const {
  if (!_soundList) return;
  // A big bubble's sound is chosen by the taps left, so three taps play 2, 1 and 0; a small one
  // gets a random pop.
  if (isBigBubble)
    _soundList->PlaySound(nTouchCount);
  else
    _soundList->PlayRendomPopSound();
}

engine::Routine BubbleTapInteractive::CorAni() {
  OnTransActive(true);
  if (bubbleAni) bubbleAni->Play(animName, -1, 0.1f);
  if (chAni) chAni->Play(animName, -1, 0.0f);

  if (nTouchCount <= 0) {
    // A popped bubble is still on its way up, so its collider is turned off to stop it taking
    // touches.
    if (Col) Col->SetEnabled(false);
    engine::Ref<BubbleTapInteractive> self(this);
    // Speeds up from 0 to 10 in 0.1 seconds; the link ties the tween to the bubble's object.
    engine::Tween::Value(0, 10, 0.1f, [self](float v) {
      if (self) self->fMoveSpeed = v;
    }).SetLink(gameObject());
    PlayPopSound();
    if (_soundList) _soundList->PlayLocalizedSound(nResIndex);
    co_return;
  }

  PlayPopSound();
  // The still picture returns once the character's animation is 90 percent through, or at once if
  // there is no animator.
  engine::Animator* ch = chAni.get();
  while (ch && ch->GetCurrentAnimatorStateInfo(0).normalizedTime <= 0.9f) co_await engine::NextFrame();
  OnTransActive(false);
  corAni.reset();
}

void BubbleTapInteractive::PlayTapSoundEvent(std::string_view soundName) {
  const std::string name = soundName.empty() ? std::string("tap") : std::string(soundName);
  if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance())
    sound->PlaySound(Util::QBListDataManager::GetResourceContentsPath("sounds") + name, 1.0f);
}

}  // namespace Quorbel::Dev
