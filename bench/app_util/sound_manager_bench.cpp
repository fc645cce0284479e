// A click played again and again through the sound manager: the cost of one
// call, and how many heap allocations it makes once the pool is warm.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "app/util/qb_sound_manager.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/resources.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void BM_PlayCachedClick(benchmark::State& state) {
  engine::Log::SetConsole(false);
  engine::Log::SetLevel(engine::LogLevel::Info);
  engine::Engine e;
  engine::RegisterAudioComponents();
  engine::AudioSystem::Install(e, true);
  engine::Resources::SetRoots({TIDELET_BUILD_ASSETS});
  auto* sound = Quorbel::Util::QBSoundManager::Instance();
  const std::string path = "_common/sounds/button";
  // Warm up: the clip is cached and the pool holds enough idle sources.
  for (int i = 0; i < 64; ++i) sound->PlaySound(path, 1.0f);
  for (int f = 0; f < 60; ++f) e.StepFrame();
  long calls = 0;
  long before = allocations.load();
  for (auto _ : state) {
    sound->PlaySound(path, 1.0f);
    if (++calls % 32 == 0) {
      state.PauseTiming();
      for (int f = 0; f < 10; ++f) e.StepFrame();  // the clicks end and go back to the pool
      state.ResumeTiming();
    }
  }
  state.counters["allocs_per_call"] = static_cast<double>(allocations.load() - before) / std::max(1L, calls);
}
BENCHMARK(BM_PlayCachedClick);

}  // namespace

BENCHMARK_MAIN();
