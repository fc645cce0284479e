/*
 * Connects a component to its object, the current world and the engine's routine scheduler, with a
 * fallback for when one of them is absent.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
  // The result is a reference, so a detached component needs an empty string that outlives the
  // call.
  static const std::string none;
  return gameObject_ ? gameObject_->name() : none;
}

// Without a current world only the flag changes.
void Component::SetEnabled(bool on) {
  if (World* w = World::Current())
    w->SetComponentEnabled(this, on);
  else
    enabled_ = on;
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine, const char* debugName) {
  Engine* engine = Engine::Current();
  // With no engine the empty handle comes back silently; only an inactive or destroyed owner is
  // logged.
  if (!engine) return {};
  if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed_) {
    Log::Warning(std::string("Routine ") + (debugName ? debugName : "") +
                 " not started: the object is inactive: " + name());
    return {};
  }
  return engine->routines().Start(this, std::move(routine), debugName);
}

void Component::StopRoutine(RoutineHandle& handle) { handle.Stop(); }

// Bumping the epoch ends the routines started so far, without searching the scheduler for them.
void Component::StopAllRoutines() { ++routineEpoch_; }

int Component::RunningRoutineCount() const {
  Engine* engine = Engine::Current();
  return engine ? engine->routines().CountOwnedBy(this) : 0;
}

}  // namespace engine
