// One frame of the running race in full flight: the real activity template
// with all three runners dressed and racing by fixed steps (a fixed step falls
// in most frames), their bubble trails emitting, the child's runner in its
// fast stage with a tap every few frames, both background strips scrolling
// and the follow camera moving. Drawing is not included: the engine runs
// without a render system.
#include <benchmark/benchmark.h>

#include "app/app_components.h"
#include "app/app_setup.h"
#include "app/dev/qb_base_framework.h"
#include "app/dev/running/running_framework.h"
#include "app/dev/running/running_interactive.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "app/util/sound_list.h"
#include "engine/runtime/engine_parts.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/particle_emitter.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/class_state.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/input/input.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_system.h"

namespace {

using Quorbel::Dev::RunningFramework;
using Quorbel::Dev::RunningInteractive;

struct Race {
  engine::Engine engine;
  RunningFramework* framework = nullptr;

  Race() {
    engine::Log::SetConsole(false);
    engine::ClassState::ResetAll();
    engine::Random::Seed(1);
    engine::Screen::SetSize(1560, 720);
    engine::Input::Reset();
    engine::Resources::SetRoots(Quorbel::DefaultAssetRoots());
    engine::RegisterEngineTypes();
    Quorbel::RegisterAppComponents();
    engine::InstallEngineSystems(engine);
    Quorbel::Util::QBListDataManager::activityName = "games";
    Quorbel::Util::QBListDataManager::contentsName = "running";

    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>()->orthographicSize = 5;
    engine::GameObject* follow = engine::GameObject::Create("UICamera");
    follow->transform()->SetPosition({0, 0, -10});
    follow->AddComponent<engine::Camera>()->depth = 1;
    auto templ = Quorbel::Util::QBResourceLoader::Load<engine::Template>(
        Quorbel::Util::QBListDataManager::GetResourceContentsPath("prefabs") + "activity");
    engine::GameObject* activity = templ ? engine::Instantiate(templ) : nullptr;
    framework = activity ? activity->GetComponent<RunningFramework>() : nullptr;
    if (!framework) return;
    engine.StepFrame();
    framework->SetPlayerCharacter(Quorbel::Dev::RunningGameCharacterType::Crab);
    framework->SetGameState(Quorbel::Dev::RunnigGameState::RuntimeGame);
    // Through the countdown, then ten counted taps: the fast stage.
    for (int i = 0; i < 240; ++i) engine.StepFrame();
    for (int i = 0; i < 10; ++i) {
      Tap();
      for (int f = 0; f < 15; ++f) engine.StepFrame();
    }
  }
  ~Race() {
    engine::Resources::Clear();
    engine::Screen::Reset();
  }

  // A tap as the framework takes it, without the screen: the input mark
  // keeps the 2 s beat from dropping the speed.
  void Tap() {
    framework->isTouchInput = true;
    framework->player->TouchBeginEvent();
  }

  bool Racing() const {
    if (!framework || !framework->player || framework->player->nFastStage != 1) return false;
    for (const auto& runner : framework->lstCharacter)
      if (!runner || !runner->IsAlive()) return false;
    return true;
  }
  // Keeps everyone short of the line, so that the race never ends.
  void KeepRacing() {
    for (RunningInteractive* runner : {framework->player.get(), framework->lstCharacter[0].get(),
                                       framework->lstCharacter[1].get()})
      if (runner->fMoveDistance > 70) runner->fMoveDistance -= 50;
  }
};

void BM_RunningFrame_ThreeRunners(benchmark::State& state) {
  Race race;
  if (!race.Racing()) {
    state.SkipWithError("the race did not start in the fast stage (build the assets first)");
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    // A tap every eight frames keeps the child's runner fast.
    if (++frame % 8 == 0) race.Tap();
    race.engine.StepFrame();
    state.PauseTiming();
    race.KeepRacing();
    state.ResumeTiming();
  }
  int particles = 0;
  engine::ParticleEmitter::ForEachEnabled([&particles](engine::ParticleEmitter& e) { particles += e.particleCount(); });
  state.counters["particles"] = particles;
  state.counters["camera_x"] = race.framework->traceCamera->transform()->position().x;
}
BENCHMARK(BM_RunningFrame_ThreeRunners)->Unit(benchmark::kMicrosecond);

}  // namespace
