/*
 * Passes a permission request to the platform and drops the answer; a kind without an Android
 * permission is skipped, and the iOS request does nothing.
 */
#include "app/util/qb_permission_announce_manager.h"

#include "engine/platform/platform.h"

namespace Quorbel::Util {

void QBPermissionAnnounceManager::RequestPermissionAndroid(QBPermissionDefine permission) {
  if (std::optional<std::string> p = AndroidPermissionOf(permission))
    engine::Platform::Permissions().Request(*p, [](bool) {});
}

void QBPermissionAnnounceManager::RequestPermissionIOS(QBPermissionDefine permission) {}

}  // namespace Quorbel::Util
