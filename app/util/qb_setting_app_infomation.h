// Which app this is, read from the build's settings record: the app id on the
// maker's servers and the store id of the build's store, whether the device
// is a phone or a tablet, and the address of the version record that the
// patch run fetches at start-up. Everything is class-wide.
#pragma once

#include <functional>
#include <string>

#include "app/util/android_platform.h"
#include "app/util/device_type.h"
#include "app/util/qb_project_app_settings.h"

namespace Quorbel::Util {

class QBSettingAppInfomation {
 public:
  /// The settings record, read from the resource "QBSettingAppInfo" on first
  /// use with this run's server overrides applied (server_settings.h). A
  /// missing or unreadable record is logged as an error once, and the record's
  /// values on construction stand in, so callers get empty ids rather than a crash.
  static const QBProjectAppSettings& Instance();
  /// Forgets the record; the next use reads it again (after the server
  /// overrides have changed).
  static void Reload();

  /// Phone or Tablet, decided from the screen on the first call and kept for
  /// the life of the process, even when the screen turns.
  static DeviceType GetdeviceType();
  static Util::AndroidPlatform GetCurrentAndroidPlatform();
  /// On Android the Amazon or Google Play id by the record's store, elsewhere
  /// the App Store build's id.
  static std::string GetAppId();
  /// The same choice for the store listing id.
  static std::string GetstoreId();

  /// The version record's address: the production or the test server's base,
  /// "/", the app id, "_" and "phone" or "tablet". The test server is used when
  /// the test-mode query says so, and when asking it throws (logged as
  /// "QBApplication exception : " and the message). Kept in patcherUrl().
  static std::string GetPatcherUrl();
  /// The last address GetPatcherUrl computed; "" before the first call.
  static const std::string& patcherUrl();

  /// Whether the application services report test mode. Until they exist it
  /// is ServerSettings::TestMode(); an empty function restores that.
  static void SetTestModeQuery(std::function<bool()> query);

  /// The event-log collector's address (the record's "eventLogUrl").
  static const std::string& GetEventLogUrl();
  /// The more-apps version record of the build's Android store.
  static const std::string& GetMoreAppsUrl();
  /// The host name the patch run's internet test looks up.
  static const std::string& GetInternetTestHost();
};

}  // namespace Quorbel::Util
