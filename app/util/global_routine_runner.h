// A runner for frame-stepped routines that must not end with the caller's
// scene object (the activity base's timed touch ban). The runner lives on an
// object of its own in the current scene and removes itself when the routine
// it runs has ended; the next call makes a new one. It does not survive a
// scene load: a routine still running then ends with it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Quorbel::Util {

class GlobalRoutineRunner : public engine::Component {
 public:
  const char* TypeName() const override { return "GlobalRoutineRunner"; }

  /// The runner: the known one, else one found in the scene, else a new one
  /// on a new object "GlobalRoutineRunner".
  static GlobalRoutineRunner* instance();
  /// Runs the routine on the runner to its end, then removes the runner. A
  /// second routine started meanwhile ends when the first one does.
  static engine::RoutineHandle RunRoutine(engine::Routine routine);

  void Awake() override;
  void OnApplicationQuit() override;

 private:
  engine::Routine CorRunAndRemove(engine::Routine routine);

  static engine::Ref<GlobalRoutineRunner> mInstance;
  static const bool registered;
};

}  // namespace Quorbel::Util
