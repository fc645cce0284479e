/*
 * Answers permission requests from the current mode, from an earlier grant or from a dialog.
 * Request records each answer in a map that its callbacks share, and Check reads that map unless
 * the mode grants everything.
 */
#include "engine/platform/desktop/desktop_permissions.h"

#include <cstdlib>
#include <optional>

#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace engine {

DesktopPermissions::DesktopPermissions(PermissionMode mode) : mode_(mode) {}

PermissionMode DesktopPermissions::ModeFromEnvironment() {
  const char* value = std::getenv("TIDELET_PERMISSIONS");
  if (!value || !*value) return PermissionMode::Grant;
  if (auto mode = ParsePermissionMode(value)) return *mode;
  Log::Warning(std::string("TIDELET_PERMISSIONS: unknown mode '") + value + "' (grant, deny or ask); granting");
  return PermissionMode::Grant;
}

PermissionStatus DesktopPermissions::Check(const std::string& permission) {
  // Grant mode ignores the map, so even a recorded denial reads as granted. In Deny mode a
  // permission reads as NotAsked until it is requested.
  if (mode_ == PermissionMode::Grant) return PermissionStatus::Granted;
  auto it = answers_->find(permission);
  if (it == answers_->end()) return PermissionStatus::NotAsked;
  return it->second ? PermissionStatus::Granted : PermissionStatus::Denied;
}

void DesktopPermissions::Request(const std::string& permission, Answer answer) {
  auto reply = [answer = std::move(answer)](bool granted) {
    if (answer) answer(granted);
  };
  auto settle = [answers = answers_, permission](bool granted) {
    (*answers)[permission] = granted;
    Log::Debug("permission " + permission + ": " + (granted ? "granted" : "denied"));
  };
  // Stays empty only when the person must be asked. In Ask mode an earlier grant is reused, but an
  // earlier denial leads to a new question.
  std::optional<bool> known;
  if (mode_ == PermissionMode::Grant) known = true;
  else if (mode_ == PermissionMode::Deny) known = false;
  else if (Check(permission) == PermissionStatus::Granted) known = true;
  if (known) {
    bool granted = *known;
    // Recorded at once, so a Check right after Request sees the answer although the reply comes
    // later.
    settle(granted);
    Platform::Queue().Post([reply, granted] { reply(granted); });
    return;
  }
  PermissionQuestion q = wording_ ? wording_(permission) : DefaultPermissionQuestion(permission);
  Platform::Dialogs().ShowAlert(q.title, q.message, {q.allow, q.deny}, [settle, reply](int button) {
    // Button 0 is the allow label; any other result counts as a denial.
    bool granted = button == 0;
    settle(granted);
    reply(granted);
  });
}

}  // namespace engine
