// The build's settings record: which app this is on the maker's servers and
// in each store, its URL scheme, the permission flags of the notice, whether
// the event log is muted, and the addresses of the maker's servers. Authored
// with the build as the built-in resource "QBSettingAppInfo" (a JSON object
// whose keys are the field names below); the app reads it and never changes it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/util/android_platform.h"

namespace Quorbel::Util {

class QBProjectAppSettings {
 public:
  /// The resource name of the record.
  static constexpr const char* assetName = "QBSettingAppInfo";
  /// Where the record lives in the maker's project; not used at run time.
  static constexpr const char* assetPath = "Assets/QBPatcherModules/Resources/";

  // Permission notice: required and optional permissions.
  bool RequireInternet = true;
  bool RequireNetworkState = true;
  bool RequireCamera = false;
  bool RequireRecord = false;
  bool RequireWriteExternal = false;
  bool OptionalInternet = false;
  bool OptionalNetworkState = false;
  bool OptionalCamera = false;
  bool OptionalRecord = false;
  bool OptionalWriteExternal = false;

  std::string AppName;
  std::string AppURLScheme;
  /// True: the event-log sender posts and stores nothing.
  bool MuteEventLog = false;

  // The app's id on the maker's servers, per build.
  std::string appId_amazon;
  std::string appId_googlemarket;
  std::string appId_appstore;  // every platform other than Android
  // The app's listing in each store.
  std::string storeId_amazon;
  std::string storeId_googlemarket;
  std::string bundleId_appstore;  // not read by the app
  std::string storeId_appstore;
  /// The store the Android build is for (the type is named like the field, hence the qualification).
  Util::AndroidPlatform AndroidPlatform = Util::AndroidPlatform::Google;

  /// The app's version as the event log reports it.
  std::string AppVersion;

  // The store pages of the companion sound book that the menu links to: the
  // brand's own store for Korean devices, a marketplace page for the others.
  std::string soundBookUrl_mirrabelstore_ko;
  std::string soundBookUrl_amazon;

  // The maker's servers. Each is a full address; local runs point them
  // elsewhere (server_settings.h) and keep each address's path.
  std::string patcherServerUrl;           // version records, production: .../app/version
  std::string patcherTestServerUrl;       // version records, test server: .../version
  std::string eventLogUrl;                // the event-log collector: .../q.php
  std::string pushServerUrl;              // push registration base (the app id and "/subscribe/" follow)
  std::string moreAppsUrl_googlemarket;   // more-apps version record of the Google Play build
  std::string moreAppsUrl_amazon;         // the same for the Amazon build
  /// The host name the patch run's internet test looks up.
  std::string internetTestHost;
  /// Lets plain http reach hosts other than loopback (the engine's transport policy).
  bool allowInsecureHttp = false;

  /// Reads a record from JSON text: missing keys keep their values on
  /// construction, a key of the wrong type is an error. nullopt with the
  /// reason in `error` when the text is not a record.
  static std::optional<QBProjectAppSettings> FromJson(const std::string& text, std::string& error);
  /// Reads a record file; nullptr (logged) when it is not one.
  static std::shared_ptr<QBProjectAppSettings> FromFile(const std::string& file);
  /// Registers the ".json" reader with the engine's resources.
  static void RegisterLoader();
};

}  // namespace Quorbel::Util
