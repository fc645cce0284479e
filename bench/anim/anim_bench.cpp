// The animation phase at the busiest an activity gets: many animated
// characters (position, scale and colour curves on a child, an event per
// pass) and many running tweens, advanced for one frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/tween.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/scene/sprite_renderer.h"

namespace {

// The curves address a child by the path "ch", so each character needs a child of that name, with
// a sprite renderer for color.a. Neither benchmark sets the "touch" trigger, so the characters
// stay in the looping "idle" state, whose "Bob" event sits at 0.5 of its 1 second.
std::shared_ptr<engine::AnimatorController> BobController() {
  return engine::AnimatorController::FromJson(R"({
    "parameters": [{"name": "touch", "type": "trigger"}],
    "states": [
      {"name": "idle", "clip": {"length": 1, "loop": true,
        "curves": [
          {"path": "ch", "property": "localPosition", "keys": [[0, 0, 0], [0.5, 0, 0.3], [1, 0, 0]],
           "interpolation": "smooth"},
          {"path": "ch", "property": "localScale", "keys": [[0, 1, 1], [0.5, 1.1, 0.9], [1, 1, 1]]},
          {"path": "ch", "property": "color.a", "keys": [[0, 1], [0.5, 0.8], [1, 1]]}],
        "events": [{"time": 0.5, "function": "Bob"}]}},
      {"name": "touch", "clip": {"length": 0.5}}],
    "transitions": [{"from": "*", "to": "touch", "conditions": [{"param": "touch"}]},
                    {"from": "touch", "to": "idle"}]})",
                                              "bench.controller.json");
}

void BM_AnimatePhase(benchmark::State& state) {
  engine::Log::SetConsole(false);
  const int animators = static_cast<int>(state.range(0));
  const int tweens = static_cast<int>(state.range(1));
  engine::Engine e;
  engine::RegisterAnimComponents();
  engine::AnimationSystem* anim = engine::Animation::Install(e);
  auto controller = BobController();
  int bobs = 0;
  for (int i = 0; i < animators; ++i) {
    auto* o = engine::GameObject::Create("character");
    engine::GameObject::Create("ch", o->transform())->AddComponent<engine::SpriteRenderer>();
    auto* a = o->AddComponent<engine::Animator>();
    a->SetController(controller);
    a->AddEventHandler("Bob", [&bobs](const engine::AnimationEvent&) { ++bobs; });
    // Start points are spread over ten phases, 0.0 to 0.9 (character 13 starts at 0.3), so the
    // "Bob" events do not all fall in the same frame.
    a->Play("idle", 0, static_cast<float>(i % 10) / 10);
  }
  for (int i = 0; i < tweens; ++i) {
    auto* o = engine::GameObject::Create("bread");
    // Each tween lasts 1 ms longer than the one before, from 0.2 s to 0.699 s with 500 of them, so
    // they do not turn round together.
    engine::Tween::LocalMove(o->transform(), {2, 1, 0}, 0.2f + 0.001f * i)
        .SetEase(engine::Ease::OutQuad)
        .SetLoops(-1, engine::LoopType::Yoyo);
  }
  // One whole frame runs before the timing starts, which keeps the first frame's work out of the
  // figure.
  e.StepFrame();
  for (auto _ : state) {
    // Only the animation phase is timed here, not the rest of the frame.
    anim->Animate();
    benchmark::ClobberMemory();
  }
  // A total over the run, including events from the untimed frame, not a rate per iteration.
  state.counters["bobs"] = bobs;
}
// The first number of each pair is the animators, the second the tweens.
BENCHMARK(BM_AnimatePhase)->Args({500, 500})->Args({100, 100})->Unit(benchmark::kMicrosecond);

// The same scene through the whole frame loop (world, routines, animation, no drawing).
void BM_FrameWithAnimation(benchmark::State& state) {
  engine::Log::SetConsole(false);
  engine::Engine e;
  engine::RegisterAnimComponents();
  engine::Animation::Install(e);
  auto controller = BobController();
  // Unlike the phase benchmark, nothing is staggered: the characters get no start offset and each
  // tween lasts 0.5 s.
  for (int i = 0; i < 500; ++i) {
    auto* o = engine::GameObject::Create("character");
    engine::GameObject::Create("ch", o->transform())->AddComponent<engine::SpriteRenderer>();
    o->AddComponent<engine::Animator>()->SetController(controller);
    auto* b = engine::GameObject::Create("bread");
    engine::Tween::LocalMove(b->transform(), {2, 1, 0}, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
  }
  for (auto _ : state) e.StepFrame();
}
BENCHMARK(BM_FrameWithAnimation)->Unit(benchmark::kMicrosecond);

}  // namespace
