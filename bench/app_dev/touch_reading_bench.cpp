// The activity base's touch reading in one busy frame: ten fingers over a
// field of 200 colliders, each with an interactive. Measured on the
// controller's frame step alone (the input layer's frame is fed by hand), and
// the feeding alone, so the difference is what the reading costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/dev/qb_base_framework.h"
#include "app/dev/qb_base_interactive.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/scene/camera.h"

namespace {

using engine::Vector2;
using Quorbel::Dev::QBBaseFramework;
using Quorbel::Dev::QBBaseInteractive;

// Counts what it gets, as an activity's reaction would, without a cool-down.
class Counter : public QBBaseInteractive {
 public:
  static inline int events = 0;
  void TouchBeginEvent() override { ++events; }
  void TouchEndedEvent() override { ++events; }
};

// A 1560 x 720 screen, a camera of half-height 5 (72 pixels per unit), and 200
// colliders on a 20 x 10 grid one unit apart.
struct Field {
  engine::Engine engine;
  QBBaseFramework* framework = nullptr;

  Field() {
    engine::Log::SetConsole(false);
    engine::Screen::SetSize(1560, 720);
    engine::Input::Reset();
    engine::Physics2D::Install(engine);
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>()->orthographicSize = 5;
    for (int i = 0; i < 200; ++i) {
      engine::GameObject* o = engine::GameObject::Create("thing");
      o->transform()->SetPosition({-10.0f + (i % 20), -5.0f + (i / 20), 0});
      if (i % 2)
        o->AddComponent<engine::CircleCollider2D>()->radius = 0.4f;
      else
        o->AddComponent<engine::BoxCollider2D>()->size = {0.8f, 0.8f};
      o->AddComponent<Counter>();
    }
    framework = engine::GameObject::Create("Activity")->AddComponent<QBBaseFramework>();
    engine.StepFrame();
  }
  ~Field() { engine::Screen::Reset(); }
};

// Ten colliders inside the screen bounds (grid row * 20 + column), as window pixels.
std::vector<Vector2> FingerPixels() {
  std::vector<Vector2> out;
  for (int i : {22, 47, 65, 88, 103, 116, 131, 154, 172, 189}) {
    Vector2 world{-10.0f + (i % 20), -5.0f + (i / 20)};
    out.push_back({780 + 72 * world.x, 360 - 72 * world.y});
  }
  return out;
}

void Feed(engine::PointerPhase phase, const std::vector<Vector2>& at, float dx) {
  for (int f = 0; f < static_cast<int>(at.size()); ++f)
    engine::Input::QueuePointer(phase, f, {at[f].x + dx, at[f].y}, false);
  engine::Input::BeginFrame();
}

// Arg 0: the frame all ten fingers begin (ten point queries) and the frame
// they all end, per iteration. Arg 1: one frame in which all ten drag their
// objects. Arg 2: one frame without fingers (the clear).
void Run(benchmark::State& state, bool read) {
  Field field;
  const std::vector<Vector2> fingers = FingerPixels();
  const int mode = static_cast<int>(state.range(0));
  if (mode == 1) {
    Feed(engine::PointerPhase::Down, fingers, 0);
    if (read) field.framework->Update();
  }
  Counter::events = 0;
  float dx = 3;
  for (auto _ : state) {
    switch (mode) {
      case 0:
        Feed(engine::PointerPhase::Down, fingers, 0);
        if (read) field.framework->Update();
        Feed(engine::PointerPhase::Up, fingers, 0);
        if (read) field.framework->Update();
        break;
      case 1:
        Feed(engine::PointerPhase::Move, fingers, dx);
        dx = -dx;
        if (read) field.framework->Update();
        break;
      default:
        engine::Input::BeginFrame();
        if (read) field.framework->Update();
        break;
    }
  }
  benchmark::DoNotOptimize(Counter::events);
  // Every finger must have found its collider, or the frame measured less work.
  if (read && mode == 0 && Counter::events != 20 * static_cast<int64_t>(state.iterations()))
    state.SkipWithError("not every finger began and ended on its collider");
  static const char* kLabels[] = {"10 fingers begin, then end (two frames)", "10 fingers drag", "no finger"};
  state.SetLabel(kLabels[mode]);
}

void BM_TouchReading(benchmark::State& state) { Run(state, true); }
void BM_InputFeedOnly(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_TouchReading)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InputFeedOnly)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
