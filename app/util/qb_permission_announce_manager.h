// Asks the operating system for a permission without waiting for the answer
// (the answer shows later in the permission's state).
#pragma once

#include "app/util/qb_permission_define.h"

namespace Quorbel::Util {

class QBPermissionAnnounceManager {
 public:
  /// Requests the Android permission of Camera, Mic, StorageWrite or
  /// StorageRead; the other kinds have none and do nothing.
  static void RequestPermissionAndroid(QBPermissionDefine permission);
  /// iOS asks when a feature is first used; nothing to do here.
  static void RequestPermissionIOS(QBPermissionDefine permission);
};

}  // namespace Quorbel::Util
