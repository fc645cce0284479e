// The scene controller's resource release pass with 500 loaded pictures: the
// frame in which the pass runs, when every picture is still held (the usual
// case: nothing to free) and when none is (right after a scene change, all
// 500 are freed in that frame). The goal is that no frame takes over 2 ms;
// the time shown is the pass's frame, "max_frame_ms" the slowest one seen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/dev/qb_scene_controller.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/render/scene/render_system.h"
#include "engine/render/scene/sprite.h"

namespace {

namespace fs = std::filesystem;
using Quorbel::Dev::QBSceneController;

constexpr int kResources = 500;

// 500 distinct picture files (copies of the bubble, 120 x 120) in a folder of their own.
const fs::path& PictureFolder() {
  static const fs::path folder = [] {
    fs::path dir = fs::temp_directory_path() / "tidelet-bench-app-scene";
    fs::create_directories(dir / "pics");
    const fs::path source = fs::path(TIDELET_BUILD_ASSETS) / "_common/images/loading/bubble.png";
    for (int i = 0; i < kResources; ++i) {
      fs::path target = dir / "pics" / ("p" + std::to_string(i) + ".png");
      if (!fs::exists(target)) fs::copy_file(source, target);
    }
    return dir;
  }();
  return folder;
}

std::vector<std::shared_ptr<engine::Sprite>> LoadAll() {
  std::vector<std::shared_ptr<engine::Sprite>> held;
  held.reserve(kResources);
  for (int i = 0; i < kResources; ++i) held.push_back(engine::Resources::Load<engine::Sprite>("pics/p" + std::to_string(i)));
  return held;
}

// One iteration is one period of the release (3 s of frames, each timed), so
// it holds exactly one pass; the iteration's time is its slowest frame, the
// one the pass ran in.
void ReleaseFrame(benchmark::State& state, bool keepHeld) {
  engine::Log::SetConsole(false);
  engine::Log::SetLevel(engine::LogLevel::Info);
  engine::ClassState::ResetAll();
  engine::Application::SetHeadless(true);
  engine::Resources::SetRoots({PictureFolder().string()});
  engine::InstallDataLoaders();
  engine::RegisterRenderComponents();
  {
    engine::Engine e;
    QBSceneController::Instance();  // its release pass runs at once and then every 3 s
    std::vector<std::shared_ptr<engine::Sprite>> held = LoadAll();
    if (engine::Resources::CachedCount() < static_cast<size_t>(kResources)) {
      state.SkipWithError("the pictures did not load (are the build's assets there?)");
      return;
    }
    const int framesPerPeriod =
        static_cast<int>(QBSceneController::fReleasResTimeRate / e.time().virtualStep + 0.5);
    double slowest = 0;
    size_t releasedPerPass = 0;
    for (auto _ : state) {
      if (!keepHeld) {
        if (engine::Resources::CachedCount() == 0) held = LoadAll();
        held.clear();  // the cache alone holds them now: the next pass frees all
      }
      const size_t before = engine::Resources::CachedCount();
      double iterationSlowest = 0;
      for (int f = 0; f < framesPerPeriod; ++f) {
        const auto start = std::chrono::steady_clock::now();
        e.StepFrame();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        iterationSlowest = std::max(iterationSlowest, s);
      }
      releasedPerPass = before - engine::Resources::CachedCount();
      state.SetIterationTime(iterationSlowest);
      slowest = std::max(slowest, iterationSlowest);
    }
    state.counters["max_frame_ms"] = slowest * 1000;
    state.counters["released_per_pass"] = static_cast<double>(releasedPerPass);
  }
  engine::Resources::Clear();
  engine::ClassState::ResetAll();
}

void BM_ReleasePassNothingToFree(benchmark::State& state) { ReleaseFrame(state, true); }
void BM_ReleasePassFreesAll(benchmark::State& state) { ReleaseFrame(state, false); }

BENCHMARK(BM_ReleasePassNothingToFree)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_ReleasePassFreesAll)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
