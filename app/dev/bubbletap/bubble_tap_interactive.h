// One bubble of bubble tap, holding a character. It rises from its spawn
// point by fixed steps and is removed after 12 units. A small bubble pops at
// the first tap; a big one cracks (its still picture changes, the last crack
// tints it yellow) and pops at the last. A pop counts one, plays the pop and
// the voice of the bubble's character, and shoots the bubble up and away.
//
// Template parts: "ch" (the still picture, with the animated character as its
// first child) and "bubble" (animated; its first child holds "Bubble", the
// bubble's own picture). Both animators have the states "touch" and "pop".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/dev/qb_base_interactive.h"
#include "app/util/sound_list.h"
#include "engine/anim/animation_event.h"
#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/scene/sprite_renderer.h"

namespace Quorbel::Dev {

class BubbleTapInteractive : public QBBaseInteractive, public engine::AnimationEventTarget {
 public:
  /// How far a bubble rises before it is removed.
  static constexpr float fMaxMoveDistance = 12.0f;
  /// The last crack's tint.
  static constexpr engine::Color kCrackedTint{1.0f, 0.99f, 0.65f, 1.0f};

  BubbleTapInteractive();
  const char* TypeName() const override { return "BubbleTapInteractive"; }
  /// The base's fields and "nTouchCount", "stopMotionColorSprites" (sprite paths).
  void Deserialize(engine::FieldReader& in) override;
  static void RegisterComponent();

  /// Finds the parts, shows the still picture, starts rising.
  void Awake() override;
  /// Lowers the live count (once), drops the sound list, is destroyed 0.5 s later.
  void OnDisable() override;
  void OnDestroy() override;

  void TouchBeginEvent() override;
  void TouchMovedEvent() override {}
  void TouchEndedEvent() override {}
  void DoAnim() override;

  void InitObj(float speed, int index);
  void SetUtility(std::shared_ptr<Util::SoundList> soundList) { _soundList = std::move(soundList); }
  /// The animated character and bubble (true) or the still picture (false).
  void OnTransActive(bool isActive);
  engine::Routine CorObjLifeCycle();
  /// Plays the content sound of that name ("tap" when empty).
  void PlayTapSoundEvent(std::string_view soundName);

  int nTouchCount = 1;
  bool isAlive = true;
  bool isBigBubble = false;
  float fMoveSpeed = 1.0f;
  /// How far it has risen so far.
  float fMovedDistance = 0;
  engine::RoutineHandle corLifeCycle;
  engine::RoutineHandle corAni;
  std::vector<std::shared_ptr<engine::Sprite>> stopMotionColorSprites;
  engine::Ref<engine::GameObject> bubbleCharator;
  engine::Ref<engine::SpriteRenderer> stopMotionSprite;
  engine::Ref<engine::GameObject> bubble;
  engine::Ref<engine::SpriteRenderer> bubbleSprite;
  engine::Ref<engine::Animator> chAni;
  engine::Ref<engine::Animator> bubbleAni;
  std::shared_ptr<Util::SoundList> _soundList;
  int nResIndex = 0;

 private:
  engine::Routine CorAni();
  void PlayPopSound() const;
  void LeaveLiveCount();

  bool leftCount_ = false;
};

}  // namespace Quorbel::Dev
