#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"

namespace engine {
namespace {
Engine* currentEngine = nullptr;
}

Engine* Engine::Current() { return currentEngine; }

Engine::Engine(EngineOptions options) : options_(options) {
  if (currentEngine) Log::Error("A second engine was made while one runs; the newer one takes over");
  currentEngine = this;
  time_.virtualClock = options_.virtualClock;
  time_.virtualStep = options_.virtualStep;
  SetCurrentTime(&time_);
  IdleClock::SetCurrent(&idle_);
  World::SetCurrent(&world_);
  lastFrame_ = std::chrono::steady_clock::now();
}

Engine::~Engine() {
  // Quit hooks first, while every object still exists.
  world_.ForEachActive([](Component& c) { c.OnApplicationQuit(); });
  for (System* s : systems_) s->Shutdown();
  routines_.StopAll();
  world_.Clear();
  routines_.StopAll();
  SceneManager::Reset();
  systems_.clear();
  owned_.clear();
  if (currentEngine == this) {
    currentEngine = nullptr;
    SetCurrentTime(nullptr);
    IdleClock::SetCurrent(nullptr);
    World::SetCurrent(nullptr);
  }
}

void Engine::AddSystem(System* system) {
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Engine::RemoveSystem(System* system) { std::erase(systems_, system); }

void Engine::StepFrame(double seconds) {
  time_.BeginFrame(time_.virtualClock ? time_.virtualStep : seconds);
  // 0. Untouched for one frame more, unless this frame's input says otherwise.
  idle_.Advance(time_.unscaledDelta);

  // 1. Fixed steps.
  while (time_.NextFixedStep()) {
    time_.inFixed = true;
    world_.RunFixedUpdates();
    for (System* s : systems_) s->FixedStep();
    routines_.StepFixed();
    time_.inFixed = false;
  }
  // 2. Input.
  for (System* s : systems_) s->Input();
  // 3. Start, then Update.
  world_.RunStarts();
  world_.RunUpdates();
  // 4. Routines.
  routines_.StepFrame(time_.frame, time_.time, time_.unscaledTime);
  // 5. Animation, then LateUpdate.
  for (System* s : systems_) s->Animate();
  world_.RunLateUpdates();
  // 6. Drawing, end-of-frame routines, destruction, scene loads.
  for (System* s : systems_) s->Render();
  routines_.StepEndOfFrame();
  world_.FlushDestruction(time_.time);
  const int sceneBefore = SceneManager::GetActiveScene().handle;
  SceneManager::ProcessLoads();
  if (SceneManager::GetActiveScene().handle != sceneBefore) idle_.NoteNewScreen();
  for (System* s : systems_) s->EndFrame();
}

void Engine::Run(long maxFrames) {
  using clock = std::chrono::steady_clock;
  long frames = 0;
  lastFrame_ = clock::now();
  bool bunched = false;  // the last sleep was several frames long
  while (!Application::IsQuitting() && (maxFrames < 0 || frames < maxFrames)) {
    auto now = clock::now();
    double seconds = std::chrono::duration<double>(now - lastFrame_).count();
    lastFrame_ = now;
    int fps = Application::targetFrameRate();
    if (fps <= 0) fps = 60;
    // After a bunched sleep the frames it owes run now, back to back, sharing its time; an input
    // that cut the sleep short is read by the first of them.
    int owed = 1;
    if (bunched) owed = std::clamp(static_cast<int>(std::lround(seconds * fps)), 1, kMaxBunch);
    for (int i = 0; i < owed && !Application::IsQuitting() && (maxFrames < 0 || frames < maxFrames); ++i) {
      StepFrame(seconds / owed);
      ++frames;
    }
    bunched = false;
    if (!time_.virtualClock || options_.paceVirtualClock) {
      const auto step = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
      // Only on the real clock: a recorded or replayed session keeps one frame per sleep.
      if (!time_.virtualClock && wakeWait_ && idle_.FramesMayBunch()) {
        bunched = true;
        wakeWait_(now + kMaxBunch * step);
      } else {
        std::this_thread::sleep_until(now + step);
      }
    }
  }
}

void Engine::AdvanceSeconds(double seconds) {
  const double target = time_.time + seconds - 1e-9;
  while (time_.time < target && !Application::IsQuitting()) StepFrame(time_.virtualStep);
}

}  // namespace engine
