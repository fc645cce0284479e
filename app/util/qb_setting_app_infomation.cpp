/*
 * Answers which app this is and where its servers are from one settings record, loaded on first
 * use. The getters for ids and addresses go through Instance(), which copies the stored resource,
 * applies the run's server overrides and caches the result until Reload() or a class-state reset.
 * The device type, the last computed address and the test-mode query sit beside the record in the
 * same State, so Reload() leaves them as they are.
 */
#include "app/util/qb_setting_app_infomation.h"

#include <exception>
#include <memory>

#include "app/util/server_settings.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/data/resources.h"

namespace Quorbel::Util {
namespace {

struct State {
  std::unique_ptr<QBProjectAppSettings> instance;
  DeviceType deviceType = DeviceType::Unknown;
  std::string patcherUrl;
  std::function<bool()> testModeQuery;
};

State& S() {
  static State state;
  return state;
}

const bool registered [[maybe_unused]] = engine::ClassState::Register([] { S() = State(); });

bool IsAndroid() { return engine::Application::platform() == engine::RuntimePlatform::Android; }

}  // namespace

const QBProjectAppSettings& QBSettingAppInfomation::Instance() {
  State& s = S();
  if (!s.instance) {
    // A copy: the overrides of this run must not reach the cached resource.
    if (std::shared_ptr<QBProjectAppSettings> stored =
            engine::Resources::Load<QBProjectAppSettings>(QBProjectAppSettings::assetName)) {
      s.instance = std::make_unique<QBProjectAppSettings>(*stored);
    } else {
      engine::Log::Error(engine::Format("QBSettingAppInfomation: no settings record \"{0}\"; the app has no ids",
                                        {QBProjectAppSettings::assetName}));
      s.instance = std::make_unique<QBProjectAppSettings>();
    }
    ServerSettings::Apply(*s.instance);
  }
  return *s.instance;
}

// Destroys the record, so references obtained earlier from Instance() or from the URL and host
// getters must not be used afterwards.
void QBSettingAppInfomation::Reload() { S().instance.reset(); }

DeviceType QBSettingAppInfomation::GetdeviceType() {
  State& s = S();
  // Unknown doubles as the mark for "not decided yet"; once a type is stored, later screen sizes
  // are not looked at.
  if (s.deviceType == DeviceType::Unknown) s.deviceType = DeviceTypeForScreen(engine::Screen::width(), engine::Screen::height());
  return s.deviceType;
}

AndroidPlatform QBSettingAppInfomation::GetCurrentAndroidPlatform() { return Instance().AndroidPlatform; }

std::string QBSettingAppInfomation::GetAppId() {
  const QBProjectAppSettings& record = Instance();
  if (IsAndroid())
    return record.AndroidPlatform == Util::AndroidPlatform::Amazon ? record.appId_amazon : record.appId_googlemarket;
  return record.appId_appstore;
}

std::string QBSettingAppInfomation::GetstoreId() {
  const QBProjectAppSettings& record = Instance();
  if (IsAndroid())
    return record.AndroidPlatform == Util::AndroidPlatform::Amazon ? record.storeId_amazon : record.storeId_googlemarket;
  return record.storeId_appstore;
}

std::string QBSettingAppInfomation::GetPatcherUrl() {
  State& s = S();
  const DeviceType type = GetdeviceType();
  bool testMode = true;
  try {
    // An empty function falls back to the server settings; a query that throws a std::exception
    // picks the test server.
    testMode = s.testModeQuery ? s.testModeQuery() : ServerSettings::TestMode();
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("QBApplication exception : ") + e.what());
    testMode = true;
  }
  const QBProjectAppSettings& record = Instance();
  const std::string& base = testMode ? record.patcherTestServerUrl : record.patcherServerUrl;
  s.patcherUrl = engine::Format("{0}/{1}_{2}", {base, GetAppId(), type == DeviceType::Tablet ? "tablet" : "phone"});
  return s.patcherUrl;
}

const std::string& QBSettingAppInfomation::patcherUrl() { return S().patcherUrl; }

void QBSettingAppInfomation::SetTestModeQuery(std::function<bool()> query) { S().testModeQuery = std::move(query); }

const std::string& QBSettingAppInfomation::GetEventLogUrl() { return Instance().eventLogUrl; }

const std::string& QBSettingAppInfomation::GetMoreAppsUrl() {
  const QBProjectAppSettings& record = Instance();
  // Chosen by the record's store alone, without the platform check that the id getters make.
  return record.AndroidPlatform == Util::AndroidPlatform::Amazon ? record.moreAppsUrl_amazon
                                                                 : record.moreAppsUrl_googlemarket;
}

const std::string& QBSettingAppInfomation::GetInternetTestHost() { return Instance().internetTestHost; }

}  // namespace Quorbel::Util
