/*
 * Collects reset callbacks in one list and runs them on demand.
 */
#include "engine/core/class_state.h"

#include <vector>

namespace engine {
namespace {
// A function-local static, so registrations from other files' static initialisers find the list
// built.
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
}  // namespace

bool ClassState::Register(std::function<void()> reset) {
  Resets().push_back(std::move(reset));
  return true;
}

void ClassState::ResetAll() {
  for (auto& reset : Resets()) reset();
}

}  // namespace engine
