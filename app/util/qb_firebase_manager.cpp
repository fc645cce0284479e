#include "app/util/qb_firebase_manager.h"

#include "app/util/qb_setting_app_infomation.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace Quorbel::Util {

// The platform is asked first, so that other platforms never read the
// settings record for this (a build without one logs its absence elsewhere).
bool QBFirebaseManager::IsSilenced() {
  return engine::Application::platform() == engine::RuntimePlatform::Android &&
         QBSettingAppInfomation::GetCurrentAndroidPlatform() == AndroidPlatform::Amazon;
}

void QBFirebaseManager::SendEventLog(const std::string& eventKey) { SendEventLog(eventKey, nullptr); }

void QBFirebaseManager::SendEventLog(const std::string& eventKey, const Params* diParms) {
  if (IsSilenced()) return;
  if (!diParms) {
    engine::Platform::Analytics().LogEvent(eventKey);
    return;
  }
  engine::AnalyticsParams params;
  params.reserve(diParms->size());
  for (const auto& [name, value] : *diParms) {
    params.emplace_back(name, value);
    engine::Log::Info("[Firebase] event : " + eventKey + " / " + name + " / " + value);
  }
  engine::Platform::Analytics().LogEvent(eventKey, params);
}

void QBFirebaseManager::SetScreenView(const std::string& screenName) {
  if (IsSilenced()) return;
  engine::Platform::Analytics().SetScreen(screenName);
}

}  // namespace Quorbel::Util
