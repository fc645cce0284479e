// One singing character of a music tap stage, named by its number ("1",
// "2", ...): a tap plays sound-list entry number - 1 every time, a sparkle at
// its effect point, and its "touch" animation.
//
// An always-visible character animates itself and restarts "touch" from
// half-way on every tap. A hidden one (isMovable) keeps its picture in the
// child "ch_pos", hidden until tapped: it pops out, plays "touch" from the
// start and hides again once the animation has passed 0.9; a tap while it is
// out restarts it from half-way only between 0.5 and 0.8 of the animation,
// else it only adds sound and sparkle. Its sparkle shows at the child
// "fx_pos", and an optional glow (aniGlow) idles where it hides.
#pragma once

#include <memory>

#include "app/dev/effect_spawn_controller.h"
#include "app/dev/qb_base_interactive.h"
#include "app/util/sound_list.h"
#include "engine/anim/animator.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Quorbel::Dev {

class MusicTapInteractive : public QBBaseInteractive {
 public:
  const char* TypeName() const override { return "MusicTapInteractive"; }
  /// Template fields: those of QBBaseInteractive, "isMovable", and the
  /// object path "aniGlow" (an object with an Animator).
  void Deserialize(engine::FieldReader& in) override;
  static void RegisterComponent();

  /// Finds the animated part, its animator and the effect point; a hidden
  /// character's part starts hidden.
  void Awake() override;

  /// Takes its entry number and starts "idle" at a random tenth of its length,
  /// so that the characters of a stage idle out of step.
  void InitObj(int index);
  void SetUtility(EffectSpawnController* effects, std::shared_ptr<Util::SoundList> soundList);

  void TouchBeginEvent() override;
  void TouchMovedEvent() override {}
  void TouchEndedEvent() override {}
  /// The tap reaction: sparkle, sound, and the animation (re)started or not.
  void DoAnim() override;

  bool isMovable = false;
  bool isParticleAble = true;
  engine::Ref<engine::GameObject> chObj;
  engine::Vector3 effectPos{0, 0, 0};
  engine::Ref<engine::Animator> chAni;
  engine::RoutineHandle corAni;
  engine::Ref<EffectSpawnController> _effectSpawnController;
  std::shared_ptr<Util::SoundList> _musicTapSoundList;
  int nChildIndex = 0;
  engine::Ref<engine::Animator> aniGlow;

 private:
  engine::Routine CorAni(float normalizeFrame);
};

}  // namespace Quorbel::Dev
