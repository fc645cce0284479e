/*
 * Keeps one shared runner component and uses it to run routines apart from the caller's own
 * object. RunRoutine asks instance() for the runner and wraps the given routine, so that the
 * runner's object is destroyed when that routine ends. mInstance is the shared state: Awake sets
 * it, and quitting, a class-wide reset or the end of a routine clears it.
 */
#include "app/util/global_routine_runner.h"

#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace Quorbel::Util {

engine::Ref<GlobalRoutineRunner> GlobalRoutineRunner::mInstance;
const bool GlobalRoutineRunner::registered = engine::ClassState::Register([] { mInstance.reset(); });

namespace {

// A runner whose object is on its way out must not be handed out again.
GlobalRoutineRunner* FindRunnerInScene() {
  engine::World* world = engine::World::Current();
  if (!world) return nullptr;
  for (engine::Transform* root : world->Roots()) {
    if (!root) continue;
    std::vector<GlobalRoutineRunner*> runners = root->gameObject()->GetComponentsInChildren<GlobalRoutineRunner>();
    for (GlobalRoutineRunner* runner : runners)
      if (!runner->gameObject()->IsDestroying()) return runner;
  }
  return nullptr;
}

}  // namespace

GlobalRoutineRunner* GlobalRoutineRunner::instance() {
  if (!mInstance) {
    mInstance = FindRunnerInScene();
    if (!mInstance) {
      // Its Awake makes it the runner. No running engine: no object (logged), no runner.
      if (engine::GameObject* object = engine::GameObject::Create("GlobalRoutineRunner"))
        object->AddComponent<GlobalRoutineRunner>();
    }
  }
  return mInstance.get();
}

engine::RoutineHandle GlobalRoutineRunner::RunRoutine(engine::Routine routine) {
  GlobalRoutineRunner* runner = instance();
  // Without a runner the routine is never started, and the caller gets an empty handle.
  if (!runner) return {};
  return runner->StartRoutine(runner->CorRunAndRemove(std::move(routine)), "GlobalRoutineRunner");
}

void GlobalRoutineRunner::Awake() {
  // The first runner to wake stays the shared one; a later one does not displace it.
  if (!mInstance) mInstance = this;
}

void GlobalRoutineRunner::OnApplicationQuit() { mInstance.reset(); }

engine::Routine GlobalRoutineRunner::CorRunAndRemove(engine::Routine routine) {
  co_await std::move(routine);
  // Cleared before Destroy, so that a call to instance() from here on looks for another runner
  // rather than getting this one. The comparison leaves a different runner in place if one has
  // taken over.
  if (mInstance.get() == this) mInstance.reset();
  engine::Destroy(gameObject());
}

}  // namespace Quorbel::Util
