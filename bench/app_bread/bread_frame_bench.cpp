// One frame of bread catch at its busiest: every lane gets a bread every
// second, each falling at the slowest speed and living its full 7 s, so about
// 35 bread fall at once while the catcher, the gauge, the animators and the
// physics run. Measured after 7 s of play (the steady state), on the virtual
// clock of a headless engine without a render device, so drawing is not in
// the figure.
#include <benchmark/benchmark.h>

#include "app/app_components.h"
#include "app/app_setup.h"
#include "engine/runtime/engine_parts.h"
#include "app/dev/bread/bread_framework.h"
#include "app/dev/effect_spawn_controller.h"
#include "app/dev/qb_base_interactive.h"
#include "app/dev/qb_scene_controller.h"
#include "app/dev/tidelet_base_framework.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/sound_list.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/data/player_prefs.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/input/input.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_system.h"
#include "engine/ui/ui_system.h"

namespace {

using Quorbel::Dev::BreadFramework;
using Quorbel::Util::QBListDataManager;

struct BusyBread {
  engine::Engine engine;
  BreadFramework* framework = nullptr;
  int draw = 0;

  BusyBread() {
    engine::Log::SetConsole(false);
    engine::Screen::SetSize(1560, 720);
    engine::Input::Reset();
    engine::RegisterEngineTypes();
    Quorbel::RegisterAppComponents();
    engine::InstallEngineSystems(engine);
    engine::Resources::SetRoots(Quorbel::DefaultAssetRoots());
    QBListDataManager::activityName = "games";
    QBListDataManager::contentsName = "bread";
    QBListDataManager::SetGameFirstRun();  // no tutorial
    // Every lane spawns (roll 1), templates in turn, the slowest fall (m = 1).
    BreadFramework::SetRandomSource([this](int min, int max) {
      if (max == 99) return 1;
      if (max == 3) return 1;
      return min + (draw++ % (max - min + 1));
    });

    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>()->orthographicSize = 5;
    engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>()->orthographicSize = 5;
    engine::GameObject* loader = engine::GameObject::Create("Loader");
    const std::string folder = QBListDataManager::GetResourceContentsPath("prefabs");
    engine::GameObject* activity =
        engine::Instantiate(engine::Resources::Load<engine::Template>(folder + "activity"), loader->transform());
    engine::Instantiate(engine::Resources::Load<engine::Template>(folder + "bread_ui"), loader->transform());
    framework = activity ? activity->GetComponent<BreadFramework>() : nullptr;
    engine.StepFrame();
    for (int i = 0; i < 7 * 60; ++i) Frame();
  }
  ~BusyBread() { BreadFramework::SetRandomSource(nullptr); }

  void Frame() {
    BreadFramework::fBreadGage(60);  // keeps play going whatever is caught
    engine.StepFrame();
  }
  int Falling() const { return framework ? framework->spawnBreadRoot->transform()->childCount() : 0; }
};

void BM_BreadBusiestFrame(benchmark::State& state) {
  BusyBread bread;
  if (!bread.framework) {
    state.SkipWithError("the bread templates did not load");
    return;
  }
  for (auto _ : state) bread.Frame();
  state.counters["bread"] = bread.Falling();
}
BENCHMARK(BM_BreadBusiestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
