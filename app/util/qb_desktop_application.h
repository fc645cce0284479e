// The application services on a desktop, doing there what the phone's do:
//   - the folder for downloaded content: <persistent data>/DLC/gals/;
//   - permissions through the platform's runtime-permission service (the
//     phone's rules: the camera explains itself in an alert first, the
//     notification permission never answers);
//   - reminders through the platform's local notifications, titled with the
//     app's name from the settings record;
//   - test mode from --test-mode or TIDELET_TEST_MODE=1 (ServerSettings),
//     announced by the phone's toast "Test mode for Android.";
//   - the launch URL from the command line (the platform's launch links),
//     read again whenever the app comes back to the front;
//   - free bytes of the file system holding the data folder, where a size
//     fits when twice the size is less than what is free;
//   - no navigation bar (height 0).
// Nothing here starts another program.
#pragma once

#include <string>

#include "app/util/iqb_application.h"
#include "app/util/scene_singleton.h"

namespace Quorbel::Util {

class QBDesktopApplication : public SceneSingleton<QBDesktopApplication>, public IQBApplication {
 public:
  /// The toast of IsTestMode(); the switch it names is the phone's.
  static constexpr const char* kTestModeToast = "Test mode for Android.";
  /// Folder of downloaded content under the persistent data folder.
  static constexpr const char* kDataFolder = "/DLC/gals/";
  /// Title of the camera's explanation alert.
  static constexpr const char* kExplanationTitle = "Message";
  /// Used when the settings record names no app.
  static constexpr const char* kDefaultProductName = "Tidelet Play";

  const char* TypeName() const override { return "QBDesktopApplication"; }

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool hasFocus) override;

  std::string GetDataPath() override;
  /// Notification: returns at once without calling `result`. DeviceConnect and
  /// Network need nothing from the user: result(true). Granted: result(true).
  /// Otherwise requests it (the camera first shows its explanation
  /// "camer_permission_denied" with one OK button) and calls result(granted).
  void PermissionCheck(QBPermissionDefine permissionDefine, std::function<void(bool)> result) override;
  /// Whether the kind's permission is granted; false for Notification, true
  /// for DeviceConnect and Network, false for a value that is not one kind.
  bool IsPermission(QBPermissionDefine permissionDefine) override;
  /// Schedules through the platform (the same id replaces what it held);
  /// throws std::runtime_error for a date that does not parse or a schedule
  /// that could not be kept.
  void AddLocalPush(int id, const std::string& date, const std::string& msg) override;
  bool IsTestMode() override;
  bool IsTestModeNonMessage() override;
  std::string GetDeeplinkURL() override;
  /// true when 2 x checkSize < the free bytes of the data folder's file system
  /// (a size whose double does not fit in 64 bits never fits); false when the
  /// free space cannot be asked.
  bool CheckAvailableStorageSpace(uint64_t checkSize) override;

  /// The navigation bar's height in pixels: 0, a desktop has none.
  int GetNaviHeight() const { return nSoftNaviHeight; }

  static const std::string& dataPath();
  static const std::string& deepLinkURL();

 private:
  void RefreshDeepLink();

  int nSoftNaviHeight = 0;
  static std::string dataPath_;
  static std::string deepLinkURL_;
  static const bool registered;
};

}  // namespace Quorbel::Util
