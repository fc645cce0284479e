/*
 * Converts permission values to and from text: mode words are parsed, statuses are named, and a
 * default question is built from the permission string.
 */
#include "engine/platform/permissions.h"

#include <algorithm>
#include <cctype>

namespace engine {

std::optional<PermissionMode> ParsePermissionMode(std::string_view word) {
  std::string w(word);
  std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return std::tolower(c); });
  if (w == "grant") return PermissionMode::Grant;
  if (w == "deny") return PermissionMode::Deny;
  if (w == "ask") return PermissionMode::Ask;
  return std::nullopt;
}

const char* ToString(PermissionStatus status) {
  switch (status) {
    case PermissionStatus::Denied: return "denied";
    case PermissionStatus::Granted: return "granted";
    case PermissionStatus::NotAsked: return "not asked";
  }
  // Reached only for a value that is none of the enumerators.
  return "?";
}

PermissionQuestion DefaultPermissionQuestion(const std::string& permission) {
  // Without a dot, npos + 1 wraps to 0 and the whole string is the name.
  // "android.permission.READ_CONTACTS" gives "read contacts".
  std::string name = permission.substr(permission.find_last_of('.') + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return c == '_' ? ' ' : static_cast<char>(std::tolower(c));
  });
  // An empty permission, or one ending in a dot, leaves no name.
  if (name.empty()) name = "this permission";
  return {"Permission", "Allow the app to use: " + name + "?", "Allow", "Deny"};
}

}  // namespace engine
