/*
 * Puts the parental gate in front of a caller's action and answers the account requests of the
 * app. ShowKidsLock passes the callback to KidsLockPopup and answers fail itself if no popup comes
 * back. The sign-in and sign-up requests end in a log line and a toast, and the more-apps request
 * becomes a scene change.
 */
#include "app/account/membership_manager.h"

#include "app/account/kids_lock_popup.h"
#include "app/account/popup_login_info.h"
#include "app/dev/qb_scene_controller.h"
#include "app/util/moreapps/more_apps_button_manager.h"
#include "app/util/moreapps/more_apps_data_manager.h"
#include "app/util/qb_native_popup_controller.h"
#include "engine/core/scene_manager.h"
#include "engine/core/log.h"
#include "engine/data/component_registry.h"
#include "engine/data/localization.h"

namespace Quorbel::Account {

void MembershipManager::ShowKidsLock(KidsLockCallback callback) {
  // Open receives a copy of the callback, so the one held here can still be called when it returns
  // nullptr.
  if (KidsLockPopup::Open(callback)) return;
  // No gate on screen means no adult got through.
  if (callback) callback(KidsLockResult{false});
}

bool MembershipManager::IsLoggedIn() { return false; }

void MembershipManager::OpenLoginPage() {
  engine::Log::Info("account: sign-in page asked for");
  Util::QBNativePopupController::ShowToast(engine::Localization::Get("account_not_available"), true);
}

void MembershipManager::OpenSignUpPage() {
  engine::Log::Info("account: sign-up page asked for");
  Util::QBNativePopupController::ShowToast(engine::Localization::Get("account_not_available"), true);
}

void MembershipManager::MoveMoreApps() {
  // Stored before the load starts, while the active scene is still the one being left.
  Util::MoreApps::MoreAppsDataManager::preScenePath = engine::SceneManager::GetActiveScene().name;
  Dev::QBSceneController::LoadingScene(Util::MoreApps::MoreAppsButtonManager::sceneName);
}

void RegisterAccountComponents() {
  engine::ComponentRegistry::Add<KidsLockPopup>("KidsLockPopup");
  engine::ComponentRegistry::Add<PopupLoginInfo>("PopupLoginInfo");
}

}  // namespace Quorbel::Account
