// Animation in the engine's frame: in the animation phase (after Update and
// routines, before LateUpdate) the tweens advance, then the animators, then
// the particle emitters.
//
// Start-up, once per program:
//   engine::RegisterAnimComponents();   // "Animator", "ParticleEmitter", clip and controller loaders
//   engine::Animation::Install(engine); // the per-frame system
#pragma once

#include "engine/core/engine.h"

namespace engine {

class AnimationSystem final : public System {
 public:
  explicit AnimationSystem(Engine& engine) : engine_(&engine) {}
  ~AnimationSystem() override;
  /// The installed system; nullptr when none is.
  static AnimationSystem* Current();

  void Animate() override;
  /// Kills every tween (their callbacks hold scene objects that are about to go).
  void Shutdown() override;
  Engine& engine() const { return *engine_; }

 private:
  Engine* engine_;
};

namespace Animation {
/// Adds the animation system to the engine (once per engine; later calls return the same).
AnimationSystem* Install(Engine& engine);
}  // namespace Animation

/// Registers the animation components with the component registry, the clip
/// (".anim.json") and controller (".controller.json") loaders with Resources,
/// and the colour and picture of SpriteRenderer for clips and tweens.
void RegisterAnimComponents();

}  // namespace engine
