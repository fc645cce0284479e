/*
 * Steps tweens, animators and particle emitters once a frame and registers what scene data needs
 * to use them. Install creates a system owned by the engine and records it in one file-wide
 * pointer, which the destructor and Shutdown clear. Animate reads the frame's two clocks and
 * passes each consumer the one it runs on, with ambient ones slowed by the idle clock.
 */
#include "engine/anim/animation_system.h"

#include "engine/anim/animatable.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/particle_emitter.h"
#include "engine/anim/tween.h"
#include "engine/core/idle_clock.h"
#include "engine/core/time.h"
#include "engine/data/component_registry.h"
#include "engine/data/resources.h"
#include "engine/render/scene/sprite_renderer.h"

namespace engine {
namespace {
AnimationSystem* current = nullptr;
}

AnimationSystem::~AnimationSystem() {
  // A system that Install has since replaced for another engine must not clear its successor's
  // pointer.
  if (current == this) current = nullptr;
}

AnimationSystem* AnimationSystem::Current() { return current; }

void AnimationSystem::Animate() {
  const TimeState& time = CurrentTime();
  const float scaled = static_cast<float>(time.delta);
  const float unscaled = static_cast<float>(time.unscaledDelta);
  // Ambient decoration runs slower, then not at all, on a screen left alone; a paused one is not
  // stepped, so it writes nothing and a still screen stays still.
  const IdleClock* idle = IdleClock::Current();
  // Without an idle clock, ambient items run at full speed. At 0.5, a 0.02 s frame advances them
  // by 0.01 s.
  const float ambient = idle ? idle->ambientSpeed() : 1.0f;
  Tween::StepAll(time.delta, time.unscaledDelta, time.frame, ambient);
  Animator::ForEachEnabled([&](Animator& a) {
    const float dt = a.unscaledTime ? unscaled : scaled;
    if (!a.ambient) {
      a.Step(dt);
    } else if (ambient > 0) {
      // At ambient speed 0 Step is not called at all, so a state played meanwhile fires its start
      // events and shows its pose only once ambient time runs again.
      a.Step(dt * ambient);
    }
  });
  ParticleEmitter::ForEachEnabled([&](ParticleEmitter& p) {
    if (!p.ambient) {
      p.Step(scaled);
    } else if (ambient > 0) {
      p.Step(scaled * ambient);
    }
  });
}

void AnimationSystem::Shutdown() {
  Tween::KillAll(false);
  if (current == this) current = nullptr;
}

AnimationSystem* Animation::Install(Engine& engine) {
  // Installing for a different engine falls through and takes over the pointer.
  if (current && &current->engine() == &engine) return current;
  current = engine.Own(std::make_unique<AnimationSystem>(engine));
  return current;
}

void RegisterAnimComponents() {
  ComponentRegistry::Add<Animator>("Animator");
  ComponentRegistry::Add<ParticleEmitter>("ParticleEmitter");
  Resources::RegisterLoader<AnimationClip>({".anim.json"}, [](const std::string& f) { return AnimationClip::FromFile(f); });
  Resources::RegisterLoader<AnimatorController>(
      {".controller.json"}, [](const std::string& f) { return AnimatorController::FromFile(f); });
  Animatable::RegisterColor<SpriteRenderer>("SpriteRenderer", &SpriteRenderer::color);
  Animatable::RegisterSprite<SpriteRenderer>("SpriteRenderer", &SpriteRenderer::sprite);
  Animatable::RegisterColor<TextRenderer>("TextRenderer", &TextRenderer::color);
}

}  // namespace engine
