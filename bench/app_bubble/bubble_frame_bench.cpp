// One frame of bubble tap at its busiest: 100 live bubbles from the real
// templates rising by fixed steps (a fixed step falls in most frames), with
// the activity's touch reading running and, in the second case, every bubble
// showing its animated character and bubble (the touch animation) instead of
// its still picture. Drawing is not included: the engine runs without a
// render system.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/app_components.h"
#include "app/app_setup.h"
#include "engine/runtime/engine_parts.h"
#include "app/dev/bubbletap/bubble_spawn_controller.h"
#include "app/dev/bubbletap/bubble_tap_framework.h"
#include "app/dev/bubbletap/bubble_tap_interactive.h"
#include "app/dev/qb_base_framework.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/sound_list.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/class_state.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/input/input.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_system.h"

namespace {

using Quorbel::Dev::BubbleSpawnController;
using Quorbel::Dev::BubbleTapInteractive;

constexpr int kBubbles = 100;

struct Field {
  engine::Engine engine;
  BubbleSpawnController* spawner = nullptr;
  std::vector<BubbleTapInteractive*> bubbles;

  explicit Field(bool animated) {
    engine::Log::SetConsole(false);
    engine::ClassState::ResetAll();
    engine::Screen::SetSize(1560, 720);
    engine::Resources::SetRoots(Quorbel::DefaultAssetRoots());
    engine::RegisterEngineTypes();
    Quorbel::RegisterAppComponents();
    engine::InstallEngineSystems(engine);
    Quorbel::Util::QBListDataManager::activityName = "games";
    Quorbel::Util::QBListDataManager::contentsName = "bubbletap";

    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>()->orthographicSize = 5;
    engine::GameObject::Create("Activity")->AddComponent<Quorbel::Dev::QBBaseFramework>();
    spawner = engine::GameObject::Create("BubbleSpawn")->AddComponent<BubbleSpawnController>();
    for (int i = 0; i < kBubbles; ++i) {
      engine::GameObject* made = spawner->SpawnObj(i % BubbleSpawnController::kTemplateCount, i % spawner->nPointCount);
      auto* bubble = made ? made->GetComponent<BubbleTapInteractive>() : nullptr;
      if (!bubble) continue;
      // Spread over the whole rise, as they are in play.
      bubble->fMovedDistance = static_cast<float>(i % 12);
      made->transform()->SetPosition(made->transform()->position() + engine::Vector3{0, bubble->fMovedDistance, 0});
      if (animated) bubble->OnTransActive(true);
      bubbles.push_back(bubble);
    }
    engine.StepFrame();
  }
  ~Field() {
    engine::Resources::Clear();
    engine::Screen::Reset();
  }

  // Keeps the field full: a bubble near the top goes back down.
  void Refill() {
    for (BubbleTapInteractive* bubble : bubbles)
      if (bubble->fMovedDistance > 11.5f) {
        bubble->fMovedDistance = 0;
        engine::Transform* t = bubble->transform();
        t->SetLocalPosition({t->localPosition().x, 0, t->localPosition().z});
      }
  }
};

void Run(benchmark::State& state, bool animated) {
  Field field(animated);
  if (static_cast<int>(field.bubbles.size()) != kBubbles) {
    state.SkipWithError("the bubble templates did not load (build the assets first)");
    return;
  }
  for (auto _ : state) {
    field.engine.StepFrame();
    state.PauseTiming();
    field.Refill();
    state.ResumeTiming();
  }
  state.counters["live"] = static_cast<double>(BubbleSpawnController::nSpawnBubbleCount());
}

void BM_BubbleTapFrame_Rising(benchmark::State& state) { Run(state, false); }
void BM_BubbleTapFrame_AllAnimated(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_BubbleTapFrame_Rising)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BubbleTapFrame_AllAnimated)->Unit(benchmark::kMicrosecond);

}  // namespace
