#include "app/account/membership_manager.h"

#include "app/account/kids_lock_popup.h"
#include "app/account/popup_login_info.h"
#include "engine/data/component_registry.h"

namespace Quorbel::Account {

void MembershipManager::ShowKidsLock(KidsLockCallback callback) {
  if (KidsLockPopup::Open(callback)) return;
  // No gate on screen means no adult got through.
  if (callback) callback(KidsLockResult{false});
}

void RegisterAccountComponents() {
  engine::ComponentRegistry::Add<KidsLockPopup>("KidsLockPopup");
  engine::ComponentRegistry::Add<PopupLoginInfo>("PopupLoginInfo");
}

}  // namespace Quorbel::Account
