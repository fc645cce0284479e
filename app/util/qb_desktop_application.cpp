/*
 * Serves the app's platform requests on a desktop: permissions, reminders, storage checks, test
 * mode and the launch URL, mostly by passing them to the engine's platform services and converting
 * the answer. Two static strings hold the state: Awake fills the data path and Start fills the
 * launch URL, so both read as empty before that. The launch URL is then read again on each resume
 * or gain of focus. Permission answers arrive through a callback, which may run before
 * PermissionCheck returns or later, after the alert and the platform's request.
 */
#include "app/util/qb_desktop_application.h"

#include <limits>
#include <optional>
#include <stdexcept>

#include "app/util/local_push.h"
#include "app/util/qb_native_popup_controller.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/server_settings.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/data/localization.h"
#include "engine/platform/platform.h"

namespace Quorbel::Util {

std::string QBDesktopApplication::dataPath_;
std::string QBDesktopApplication::deepLinkURL_;
// Defined below both strings because statics of one file are initialised in order, so the strings
// exist by the time the reset that empties them is registered.
const bool QBDesktopApplication::registered = engine::ClassState::Register([] {
  dataPath_.clear();
  deepLinkURL_.clear();
});

namespace {

// Requests through the platform and reports true exactly when it was granted.
void RequestAndReport(const std::string& permission, std::function<void(bool)> result) {
  // The callback moves into the closure because the answer may come after this function has
  // returned. An empty callback still makes the request; only the report is skipped.
  engine::Platform::Permissions().Request(permission, [result = std::move(result)](bool granted) {
    if (result) result(granted);
  });
}

}  // namespace

void QBDesktopApplication::Awake() {
  SceneSingleton::Awake();
  dataPath_ = engine::Application::persistentDataPath() + kDataFolder;
}

void QBDesktopApplication::Start() {
  RefreshDeepLink();
  nSoftNaviHeight = 0;
}

void QBDesktopApplication::OnApplicationPause(bool paused) {
  if (!paused) RefreshDeepLink();
}

void QBDesktopApplication::OnApplicationFocus(bool hasFocus) {
  // A desktop reports coming back to the front as focus, not as a resume.
  if (hasFocus) RefreshDeepLink();
}

void QBDesktopApplication::RefreshDeepLink() { deepLinkURL_ = engine::Platform::LaunchLinks().LaunchUrl(); }

std::string QBDesktopApplication::GetDataPath() { return dataPath_; }

void QBDesktopApplication::PermissionCheck(QBPermissionDefine permissionDefine, std::function<void(bool)> result) {
  if (permissionDefine == QBPermissionDefine::Notification) return;
  const std::optional<std::string> permission = AndroidPermissionOf(permissionDefine);
  // A kind without a single platform permission is answered from IsPermission, with no request and
  // no alert.
  if (!permission) {
    if (result) result(IsPermission(permissionDefine));
    return;
  }
  std::string explanation;
  if (permissionDefine == QBPermissionDefine::Camera) explanation = engine::Localization::Get("camer_permission_denied");

  if (engine::Platform::Permissions().Check(*permission) == engine::PermissionStatus::Granted) {
    if (result) result(true);
    return;
  }
  // Only the camera has a text here, so other kinds go straight to the request, as does the camera
  // when its text comes back empty.
  if (explanation.empty()) {
    RequestAndReport(*permission, std::move(result));
    return;
  }
  // One OK button: the explanation is read, then the question is asked.
  const std::string p = *permission;
  QBNativePopupController::ShowPopupCustom(kExplanationTitle, explanation, std::nullopt, std::nullopt,
                                           [p, result = std::move(result)] { RequestAndReport(p, result); });
}

bool QBDesktopApplication::IsPermission(QBPermissionDefine permissionDefine) {
  switch (permissionDefine) {
    case QBPermissionDefine::Notification:
      return false;
    case QBPermissionDefine::DeviceConnect:
    case QBPermissionDefine::Network:
      // Granted with the installation; nothing to ask the user for.
      return true;
    default:
      break;
  }
  const std::optional<std::string> permission = AndroidPermissionOf(permissionDefine);
  if (!permission) {
    engine::Log::Warning("IsPermission: " + PermissionDefineName(permissionDefine) + " is not one permission kind");
    return false;
  }
  return engine::Platform::Permissions().Check(*permission) == engine::PermissionStatus::Granted;
}

void QBDesktopApplication::AddLocalPush(int id, const std::string& date, const std::string& msg) {
  // The date is parsed first, so a bad one throws before anything is scheduled.
  const std::optional<Clock::TimePoint> when = LocalPush::ParseDate(date);
  if (!when) throw std::runtime_error("AddLocalPush: '" + date + "' is not a date as yyyyMMddHHmmss");
  std::string title = QBSettingAppInfomation::Instance().AppName;
  if (title.empty()) title = kDefaultProductName;
  // A desktop has no notification channels to register; the schedule is all.
  if (!engine::Platform::Notifications().Add(id, std::move(title), msg, *when))
    throw std::runtime_error("AddLocalPush: the reminder of " + date + " could not be scheduled");
}

// Shows the toast on each call that finds test mode on; IsTestModeNonMessage gives the same answer
// silently.
bool QBDesktopApplication::IsTestMode() {
  if (!IsTestModeNonMessage()) return false;
  QBNativePopupController::ShowToast(kTestModeToast, false);
  return true;
}

bool QBDesktopApplication::IsTestModeNonMessage() { return ServerSettings::TestMode(); }

std::string QBDesktopApplication::GetDeeplinkURL() { return deepLinkURL_; }

bool QBDesktopApplication::CheckAvailableStorageSpace(uint64_t checkSize) {
  const std::optional<uint64_t> free = engine::Platform::Device().FreeBytes(engine::Application::persistentDataPath());
  if (!free) {
    engine::Log::Warning("CheckAvailableStorageSpace: the free space of " + engine::Application::persistentDataPath() +
                         " is unknown");
    return false;
  }
  // Doubling a larger size would wrap round to a small number and seem to fit, so it is refused
  // before the multiplication.
  if (checkSize > std::numeric_limits<uint64_t>::max() / 2) return false;
  // The comparison is strict: with 100 bytes free, 49 fits (98 < 100) but 50 does not, as 100 is
  // not less than 100.
  return 2 * checkSize < *free;
}

const std::string& QBDesktopApplication::dataPath() { return dataPath_; }

const std::string& QBDesktopApplication::deepLinkURL() { return deepLinkURL_; }

}  // namespace Quorbel::Util
