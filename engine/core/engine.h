// The engine: owns the world, the routines, the clock and the systems of the
// other areas (physics, input, animation, audio, drawing ...), and runs one
// frame in a fixed order:
//
//   0. The idle clock (how long nobody touched the app) moves on by the frame's time.
//   1. Fixed steps: as many 0.02 s steps as the elapsed time owes; each runs
//      the FixedUpdate hooks, the systems' fixed step (physics, then its
//      trigger contacts), then routines waiting for the next fixed step.
//   2. Input: the systems' input phase reads this frame's touches, mouse and keys.
//   3. Start hooks of components not started yet, then the Update hooks.
//   4. Routines waiting for the next frame, for seconds whose deadline has
//      come, for a condition now true or for another routine that has ended,
//      in the order they were started.
//   5. The systems' animation phase (animators, tweens, audio), then LateUpdate hooks.
//   6. Drawing; routines waiting for the end of the frame; deferred
//      destruction; scene loads (a new scene restarts the idle clock); the
//      systems' end of frame.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/idle_clock.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine {

/// A part of the engine that runs in some phases of every frame.
class System {
 public:
  virtual ~System() = default;
  virtual void FixedStep() {}
  virtual void Input() {}
  virtual void Animate() {}
  virtual void Render() {}
  virtual void EndFrame() {}
  /// Called once when the engine shuts down, before the world is cleared.
  virtual void Shutdown() {}
};

/// Sleeps until the time given or until the window has input, whichever comes first.
using WakeWait = std::function<void(std::chrono::steady_clock::time_point until)>;

struct EngineOptions {
  /// Virtual clock: every frame lasts exactly virtualStep seconds.
  bool virtualClock = true;
  double virtualStep = 1.0 / 60.0;
  /// With the virtual clock, still wait for each frame's time to pass on the
  /// wall clock (a window that replays or records a session).
  bool paceVirtualClock = false;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The running engine, or nullptr.
  static Engine* Current();

  /// Runs one frame in the documented order. On a real clock `seconds` is
  /// measured by the caller; on a virtual clock it is ignored.
  void StepFrame(double seconds = 0);
  /// Runs frames until Application::Quit() or until maxFrames ran (-1: no
  /// limit). On a real clock frames are paced to the target frame rate.
  void Run(long maxFrames = -1);
  /// A window that can wake at its next input lets a still, untouched app's loop sleep several
  /// frames at a time (IdleClock::FramesMayBunch); without one every frame sleeps on its own.
  void SetWakeWait(WakeWait wait) { wakeWait_ = std::move(wait); }
  /// Frames run back to back after one bunched sleep, at most.
  static constexpr int kMaxBunch = 8;
  /// Runs frames until the scaled time has advanced by at least `seconds`.
  void AdvanceSeconds(double seconds);

  /// Adds a system; systems run in each phase in the order they were added.
  /// The engine does not own them unless given through Own().
  void AddSystem(System* system);
  void RemoveSystem(System* system);
  template <class T>
  T* Own(std::unique_ptr<T> system) {
    T* raw = system.get();
    owned_.push_back(std::move(system));
    AddSystem(raw);
    return raw;
  }

  World& world() { return world_; }
  RoutineScheduler& routines() { return routines_; }
  TimeState& time() { return time_; }
  IdleClock& idle() { return idle_; }
  const EngineOptions& options() const { return options_; }

 private:
  EngineOptions options_;
  TimeState time_;
  IdleClock idle_;
  World world_;
  RoutineScheduler routines_;
  std::vector<System*> systems_;
  std::vector<std::unique_ptr<System>> owned_;
  std::chrono::steady_clock::time_point lastFrame_;
  WakeWait wakeWait_;
  bool shutDown_ = false;
};

}  // namespace engine
