// Checking and asking for a runtime permission of the operator's kinds
// (camera, microphone, storage). The app asks each kind at most once: once the
// user has been asked (the kind's asked mark is stored) a permission that is
// still not granted stays Denied until it is granted in the system settings.
//
// QBAndroidPermission works through the platform's runtime-permission service,
// which names permissions by the Android strings everywhere; on a desktop that
// service grants, refuses or asks by its own setting (TIDELET_PERMISSIONS).
// Like the operator, these classes live outside any namespace.
#pragma once

#include <string>

#include "app/util/qb_permission_define.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

class QBPermission : public engine::Component {
 public:
  /// Asks for the kind's permission and ends once the user has answered.
  virtual engine::Routine corRequestPermission(PermissionType _type) = 0;
  virtual PermissionState CheckPermission(PermissionType _type) = 0;
};

class QBAndroidPermission : public QBPermission {
 public:
  /// Seconds given to the system dialog to take the focus before the focus is watched.
  static constexpr float kDialogOpenSeconds = 0.2f;

  const char* TypeName() const override { return "QBAndroidPermission"; }

  /// Not granted: requests it, waits 0.2 s, then until the answer is in and
  /// the app has the focus again (the system dialog has closed). In every case
  /// the kind's asked mark (0 under its name) is stored at the end.
  engine::Routine corRequestPermission(PermissionType _type) override;
  /// Granted when the platform says so; otherwise ShouldAsk without the asked
  /// mark and Denied with it.
  PermissionState CheckPermission(PermissionType _type) override;

  /// The Android permission of the kind being handled.
  std::string p;
};
