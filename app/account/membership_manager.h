// The least of the account module that the app calls: the parental gate that
// stands before the store links and the grown-ups' information popup, and
// the registration of the module's popup components. Sign-in and sign-up
// have no service in this build; the module's own more-apps page is not part
// of it.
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

  /// Whether a user is signed in. This build has no accounts: never.
  static bool IsLoggedIn();
  /// The sign-in and sign-up pages. This build has no account service: a
  /// toast says so to the grown-up who followed the invitation.
  static void OpenLoginPage();
  static void OpenSignUpPage();
  /// The module's more-apps page: this build shows the app's own more-apps
  /// scene, whose banners each stand behind the parental gate.
  static void MoveMoreApps();
};

/// Registers the account module's popups ("KidsLockPopup", "PopupLoginInfo")
/// with the component registry.
void RegisterAccountComponents();

}  // namespace Quorbel::Account
