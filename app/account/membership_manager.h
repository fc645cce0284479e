// The least of the account module that the app calls: the parental gate that
// stands before the store links and the grown-ups' information popup, and
// the registration of the module's popup components. Sign-in pages and the
// module's own more-apps page are not part of this build.
#pragma once

#include <functional>

namespace Quorbel::Account {

/// What the parental gate answers.
struct KidsLockResult {
  /// True when an adult passed the gate.
  bool result = false;
};

class MembershipManager {
 public:
  using KidsLockCallback = std::function<void(const KidsLockResult&)>;

  /// Shows the parental gate over the current scene; `callback` hears once
  /// whether it was passed. A gate that cannot be shown answers fail at once.
  static void ShowKidsLock(KidsLockCallback callback);
};

/// Registers the account module's popups ("KidsLockPopup", "PopupLoginInfo")
/// with the component registry.
void RegisterAccountComponents();

}  // namespace Quorbel::Account
