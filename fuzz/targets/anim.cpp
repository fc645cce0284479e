// Animation clips and animator controllers, read and then played for a few
// frames on an object (events, parameters and transitions run too).
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/render/scene/sprite_renderer.h"
#include "fuzz/support/fuzz_runtime.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The comma expression starts the runtime once per process and gives the static its value.
  static const bool setUp = (fuzz::HeadlessRuntime(), true);
  (void)setUp;
  const std::string text(fuzz::Text(data, size));
  std::shared_ptr<engine::AnimatorController> controller = engine::AnimatorController::FromJson(text, "fuzz", "");
  // Text that is no controller gets a second try as a bare clip, wrapped in a one-state controller
  // so that both formats share the playback below.
  if (!controller) {
    std::shared_ptr<engine::AnimationClip> clip = engine::AnimationClip::FromJson(text, "fuzz.anim.json");
    if (!clip) return 0;
    controller = std::make_shared<engine::AnimatorController>();
    controller->AddState("clip", clip);
  }
  engine::GameObject* object = engine::GameObject::Create("animated");
  if (!object) return 0;
  object->AddComponent<engine::SpriteRenderer>();
  auto* animator = object->AddComponent<engine::Animator>();
  animator->AddEventHandler("*", [](const engine::AnimationEvent&) {});
  animator->SetController(controller);
  fuzz::StepFrames(2);
  // Each parameter goes through all four setters whatever its declared type, so calls of the wrong
  // type run too.
  for (const engine::AnimatorParameter& p : controller->parameters) {
    animator->SetTrigger(p.name);
    animator->SetBool(p.name, true);
    animator->SetInteger(p.name, 1);
    animator->SetFloat(p.name, 1);
  }
  fuzz::StepFrames(3);
  // Destroyed at once, since the runtime outlives this call and the object would otherwise still
  // be there for the next input.
  engine::DestroyImmediate(object);
  return 0;
}
