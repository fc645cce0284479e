/*
 * Gives a fixed answer to each application-service call and keeps no state: paths and links are
 * empty, yes-or-no questions are true, and permission requests and reminders do nothing, so code
 * that continues from a permission callback does not run here.
 */
#include "app/util/qb_editor_application.h"

namespace Quorbel::Util {

std::string QBEditorApplication::GetDataPath() { return ""; }

void QBEditorApplication::PermissionCheck(QBPermissionDefine permissionDefine, std::function<void(bool)> result) {}

bool QBEditorApplication::IsPermission(QBPermissionDefine permissionDefine) { return true; }

void QBEditorApplication::AddLocalPush(int id, const std::string& date, const std::string& msg) {}

bool QBEditorApplication::IsTestMode() { return true; }

bool QBEditorApplication::IsTestModeNonMessage() { return true; }

std::string QBEditorApplication::GetDeeplinkURL() { return ""; }

bool QBEditorApplication::CheckAvailableStorageSpace(uint64_t checkSize) { return true; }

}  // namespace Quorbel::Util
