// The physics work of one busy frame: reading ten fingers with point queries
// over a field of 200 colliders (every one of them moved this frame, as
// rising bubbles are, or none), and one fixed step with falling bodies.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody_2d.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// 200 colliders over a 20 x 10 field: circles and boxes, a tenth of them triggers.
std::vector<engine::Transform*> MakeField() {
  std::vector<engine::Transform*> field;
  for (int i = 0; i < 200; ++i) {
    engine::GameObject* o = engine::GameObject::Create("thing");
    o->transform()->SetPosition({-10.0f + (i % 20), -5.0f + (i / 20), 0});
    engine::Collider2D* c;
    if (i % 2) {
      c = o->AddComponent<engine::CircleCollider2D>();
    } else {
      auto* box = o->AddComponent<engine::BoxCollider2D>();
      box->size = {0.8f, 0.8f};
      c = box;
    }
    c->isTrigger = i % 10 == 0;
    field.push_back(o->transform());
  }
  return field;
}

const Vector2 kFingers[10] = {{-9.2f, -4.1f}, {-5.5f, 0.3f}, {-2.0f, 2.2f}, {0.1f, -3.3f}, {1.7f, 4.4f},
                              {3.3f, 1.0f},   {5.0f, -1.5f}, {6.6f, 3.9f},  {8.2f, -4.8f}, {9.4f, 0.0f}};

void BM_TouchFrame(benchmark::State& state) {
  engine::Log::SetConsole(false);
  const bool allMoved = state.range(0) != 0;
  engine::Engine e;
  engine::Physics2D::Install(e);
  std::vector<engine::Transform*> field = MakeField();
  e.StepFrame();
  float dy = 0.01f;
  int hits = 0;
  for (auto _ : state) {
    if (allMoved) {
      for (engine::Transform* t : field) t->Translate({0, dy, 0});
      dy = -dy;  // back and forth, so the field stays where the fingers are
    }
    for (Vector2 finger : kFingers) {
      engine::RaycastHit2D hit = engine::Physics2D::Raycast(finger, {0, 0}, 0);
      hits += hit ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetLabel(allMoved ? "10 fingers, 200 colliders all moved" : "10 fingers, 200 colliders at rest");
}
BENCHMARK(BM_TouchFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FixedStep(benchmark::State& state) {
  engine::Log::SetConsole(false);
  const int falling = static_cast<int>(state.range(0));
  engine::Engine e;
  engine::PhysicsSystem& physics = engine::Physics2D::Install(e);
  MakeField();
  std::vector<engine::Rigidbody2D*> bodies;
  for (int i = 0; i < falling; ++i) {
    engine::GameObject* o = engine::GameObject::Create("bread");
    o->transform()->SetPosition({-8.0f + 2.0f * (i % 9), 6.0f + 0.5f * (i / 9), 0});
    o->AddComponent<engine::BoxCollider2D>()->size = {0.6f, 0.4f};
    auto* rb = o->AddComponent<engine::Rigidbody2D>();
    rb->gravityScale = 0.2f;
    bodies.push_back(rb);
  }
  e.StepFrame();
  for (auto _ : state) {
    physics.FixedStep();
    // Respawn what fell through the field, as the spawner's fresh bread would.
    for (engine::Rigidbody2D* rb : bodies)
      if (rb->transform()->position().y < -8) {
        rb->transform()->SetPosition({rb->transform()->position().x, 6, 0});
        rb->SetVelocity({0, 0});
      }
  }
  state.SetLabel("200 colliders, " + std::to_string(falling) + " falling bodies");
}
BENCHMARK(BM_FixedStep)->Arg(0)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
