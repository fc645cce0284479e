/*
 * Decides a request when it is made but stores and reports the result from a queued task, so Check
 * keeps its old answer until that task runs.
 */
#include "engine/platform/fake/fake_permissions.h"

#include "engine/platform/platform.h"

namespace engine {

PermissionStatus FakePermissions::Check(const std::string& permission) {
  auto it = state_->find(permission);
  return it == state_->end() ? PermissionStatus::Granted : it->second;
}

void FakePermissions::Request(const std::string& permission, Answer answer) {
  requests_.push_back(permission);
  bool granted = Check(permission) == PermissionStatus::Granted;
  // A granted permission skips answers_. Unset counts as granted, so SetAnswer(p, false) matters
  // only once p has another status.
  if (!granted) {
    auto it = answers_.find(permission);
    granted = it == answers_.end() || it->second;
  }
  Platform::Queue().Post([state = state_, permission, granted, answer = std::move(answer)] {
    (*state)[permission] = granted ? PermissionStatus::Granted : PermissionStatus::Denied;
    // The state is written first, so a Check inside the callback agrees with `granted`.
    if (answer) answer(granted);
  });
}

}  // namespace engine
