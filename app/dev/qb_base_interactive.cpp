/*
 * Gives a touchable object its default reactions: an accepted begin plays the sound and animation
 * hooks and starts a cool-down, and drags move the object to the controller's shared touch point.
 */
#include "app/dev/qb_base_interactive.h"

#include "app/dev/qb_base_framework.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"

namespace Quorbel::Dev {

void QBBaseInteractive::Deserialize(engine::FieldReader& in) {
  in.Resource("tapSound", tapSound);
  in.Read("touchBenTime", touchBenTime);
  in.Read("animName", animName);
  in.Ref("anim", anim);
  in.Ref("Col", Col);
  in.Ref("rigd", rigd);
}

void QBBaseInteractive::RegisterComponent() {
  engine::ComponentRegistry::Add<QBBaseInteractive>("QBBaseInteractive");
}

// Without this the flag would stay false, as the routine that sets it back has ended.
void QBBaseInteractive::OnDisable() { canInteractive = true; }

void QBBaseInteractive::TouchBeginEvent() {
  // With touchBenTime 0.5, a begin 0.3 s after an accepted one is dropped and does not restart the
  // wait; one at 0.6 s is accepted.
  if (!canInteractive) return;
  if (tapSound) DoSound();
  if (anim) DoAnim();
  canInteractive = false;
  StartRoutine(CorCoolDown(), "CorCoolDown");
}

void QBBaseInteractive::TouchMovedEvent() {
  // Not tied to the cool-down.
  transform()->SetPosition({QBBaseFramework::curTouchPos.x, QBBaseFramework::curTouchPos.y, 0});
}

void QBBaseInteractive::TouchEndedEvent() {}

void QBBaseInteractive::DoParticle() {}

void QBBaseInteractive::DoSound() { engine::Log::Debug("DoSound"); }

void QBBaseInteractive::DoAnim() {
  if (anim && !animName.empty()) anim->SetTrigger(animName);
}

// Seconds(0) still resumes in a later frame, so even a zero cool-down
// swallows a second begin within the same frame.
engine::Routine QBBaseInteractive::CorCoolDown() {
  co_await engine::Seconds(touchBenTime);
  canInteractive = true;
}

}  // namespace Quorbel::Dev
