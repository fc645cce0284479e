// The base of everything a child can touch inside an activity: a component on
// the same scene object as the object's 2D collider. The activity controller
// (QBBaseFramework) delivers begin, moved and ended events to it; the base
// reacts to a begin with a trigger animation and a cool-down, and to a drag by
// following the finger.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace Quorbel::Dev {

class QBBaseInteractive : public engine::Component {
 public:
  const char* TypeName() const override { return "QBBaseInteractive"; }
  /// Template fields: "tapSound" (clip path), "touchBenTime", "animName", and
  /// the object paths "anim", "Col" and "rigd".
  void Deserialize(engine::FieldReader& in) override;
  /// Registers the type with the component registry (once per program).
  static void RegisterComponent();
  /// A deactivation ends the cool-down's routine, so the object comes back ready.
  void OnDisable() override;

  // The events, in this order, then the hooks of the base begin.
  /// A finger began on the object. Ignored during the cool-down.
  virtual void TouchBeginEvent();
  /// The finger that began on the object moved or rests: the object follows it at depth 0.
  virtual void TouchMovedEvent();
  /// That finger lifted.
  virtual void TouchEndedEvent();
  /// For derived interactives; the base never calls it.
  virtual void DoParticle();
  /// Called on a begin when tapSound is set; the base only logs.
  virtual void DoSound();
  /// Called on a begin when anim is set: sets the trigger animName (none when empty).
  virtual void DoAnim();

  engine::Rigidbody2D* GetRigd() const { return rigd.get(); }
  engine::Collider2D* GetCol() const { return Col.get(); }
  engine::Animator* GetAnim() const { return anim.get(); }

  std::shared_ptr<engine::AudioClip> tapSound;
  /// Seconds after an accepted begin during which further begins are ignored.
  float touchBenTime = 0;
  std::string animName = "tap";
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::Collider2D> Col;
  engine::Ref<engine::Rigidbody2D> rigd;

 private:
  engine::Routine CorCoolDown();

  bool canInteractive = true;
};

}  // namespace Quorbel::Dev
