// Class-wide (static) state of scene code must be put back between tests and
// engine restarts. Each class with such state registers one reset here, the
// engine's own (Application, SceneManager, Screen, Input, Random, Platform,
// ...) as well as the app's, so ResetAll() is the one reset a test harness or
// a benchmark calls.
#pragma once

#include <functional>

namespace engine {

class ClassState {
 public:
  /// Registers a reset; returns true so that it can initialise a static:
  ///   static const bool registered = ClassState::Register([] { count = 0; });
  static bool Register(std::function<void()> reset);
  /// Runs every registered reset, in registration order.
  static void ResetAll();
};

}  // namespace engine
