// One frame of the engine's loop with many objects and routines: the budget
// the activities stand on.
#include <benchmark/benchmark.h>

#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

// Times Engine::StepFrame under two loads. One benchmark mixes components that have an Update with
// routines that resume every frame; the other holds 10000 routines in timed waits. Objects are
// made while a local Engine exists, and setup stays outside the timed loop.
class Spinner : public engine::Component {
 public:
  float angle = 0;
  void Update() override { angle += 1.0f; }
};

class Ticker : public engine::Component {
 public:
  int ticks = 0;
  engine::Routine CorTick() {
    for (;;) {
      ++ticks;
      co_await engine::NextFrame();
    }
  }
};

void BM_FrameLoop(benchmark::State& state) {
  engine::Log::SetConsole(false);
  const int objects = static_cast<int>(state.range(0));
  const int routines = static_cast<int>(state.range(1));
  engine::Engine e;
  for (int i = 0; i < objects; ++i) engine::GameObject::Create("spinner")->AddComponent<Spinner>();
  auto* host = engine::GameObject::Create("host");
  for (int i = 0; i < routines; ++i) {
    auto* t = host->AddComponent<Ticker>();
    t->StartRoutine(t->CorTick());
  }
  // Steps once untimed, so the first frame's one-off work stays out of the figures.
  e.StepFrame();
  for (auto _ : state) e.StepFrame();
  state.SetLabel(std::to_string(objects) + " objects, " + std::to_string(routines) + " routines");
}
BENCHMARK(BM_FrameLoop)->Args({10000, 10000})->Args({1000, 1000})->Unit(benchmark::kMicrosecond);

void BM_SecondsWaits(benchmark::State& state) {
  engine::Log::SetConsole(false);
  engine::Engine e;
  auto* host = engine::GameObject::Create("host")->AddComponent<Ticker>();
  // Captures nothing: s is a parameter, so the coroutine frame holds its own copy after this
  // lambda is gone.
  auto wait = [](float s) -> engine::Routine {
    for (;;) co_await engine::Seconds(s);
  };
  // Waits run from 0.5 s to 1.49 s, so wake-ups spread over many frames: i = 250 gives 0.5 + 50 *
  // 0.01 = 1.0 s.
  for (int i = 0; i < 10000; ++i) host->StartRoutine(wait(0.5f + (i % 100) * 0.01f));
  for (auto _ : state) e.StepFrame();
}
BENCHMARK(BM_SecondsWaits)->Unit(benchmark::kMicrosecond);

}  // namespace
