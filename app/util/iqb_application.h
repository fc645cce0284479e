// The application services that depend on the operating system: the folder
// for downloaded content, runtime permissions, local reminders, the test-mode
// switch, the launch URL and free storage. One implementation per platform;
// QBApplication holds the one in use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/util/qb_permission_define.h"

namespace Quorbel::Util {

class IQBApplication {
 public:
  virtual ~IQBApplication() = default;

  /// The folder for downloaded content of this implementation.
  virtual std::string GetDataPath() = 0;
  /// Makes sure a runtime permission is granted, asking when it is not, and
  /// calls `result` with the outcome (some kinds never call it).
  virtual void PermissionCheck(QBPermissionDefine permissionDefine, std::function<void(bool)> result) = 0;
  virtual bool IsPermission(QBPermissionDefine permissionDefine) = 0;
  /// Schedules a reminder at `date` ("yyyyMMddHHmmss", local time) with the
  /// text `msg`; throws std::runtime_error when it cannot be scheduled.
  virtual void AddLocalPush(int id, const std::string& date, const std::string& msg) = 0;
  /// Whether the device is switched to test mode; says so on screen when it is.
  virtual bool IsTestMode() = 0;
  /// The same without saying anything.
  virtual bool IsTestModeNonMessage() = 0;
  /// The URL that launched or last resumed the app, or empty.
  virtual std::string GetDeeplinkURL() = 0;
  /// Whether `checkSize` bytes can be stored.
  virtual bool CheckAvailableStorageSpace(uint64_t checkSize) = 0;
};

}  // namespace Quorbel::Util
