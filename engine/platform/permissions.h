// Runtime permissions (camera, microphone, storage ...), named by the
// platform's permission strings such as "android.permission.CAMERA". A
// request completes later, on the main thread, like the system dialog it
// stands for.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class PermissionStatus {
  Denied,    ///< asked and refused
  Granted,   ///< may be used
  NotAsked,  ///< not granted, and the user has not been asked yet
};

/// How the desktop answers requests: as if the user always allowed, always
/// refused, or by asking through a two-button dialog.
enum class PermissionMode { Grant, Deny, Ask };

/// "grant", "deny" or "ask" (any case); nullopt for anything else.
std::optional<PermissionMode> ParsePermissionMode(std::string_view word);
const char* ToString(PermissionStatus status);

/// The texts of the dialog that asks for a permission (PermissionMode::Ask).
struct PermissionQuestion {
  std::string title;
  std::string message;
  std::string allow;  ///< the first button
  std::string deny;   ///< the second button (the back key presses it)
};

class IPermissions {
 public:
  using Answer = std::function<void(bool granted)>;
  using Wording = std::function<PermissionQuestion(const std::string& permission)>;

  virtual ~IPermissions() = default;
  virtual PermissionStatus Check(const std::string& permission) = 0;
  /// Asks for a permission; `answer` is called once, on a later frame.
  virtual void Request(const std::string& permission, Answer answer) = 0;
  /// Sets how requests are answered (the desktop reads TIDELET_PERMISSIONS at start).
  virtual void SetMode(PermissionMode mode) = 0;
  virtual PermissionMode Mode() const = 0;
  /// The app's wording of the question asked in PermissionMode::Ask.
  virtual void SetWording(Wording wording) = 0;
};

/// The question asked when the app has given no wording: "Allow the app to use the
/// camera?" style texts built from the permission's last name part.
PermissionQuestion DefaultPermissionQuestion(const std::string& permission);

}  // namespace engine
