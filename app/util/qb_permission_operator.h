// The one place through which activities check and request a runtime
// permission and learn whether they may go on (the colouring book before it
// saves a picture). A component on its own scene object "PermissionObj", made
// on first use of Instance() and kept across scene loads; the permission
// implementation in use sits on the same object. Outside any namespace, like
// QBPermission.
#pragma once

#include "app/util/qb_permission.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class QBPermissionOperator : public engine::Component {
 public:
  static constexpr const char* kObjectName = "PermissionObj";

  const char* TypeName() const override { return "QBPermissionOperator"; }

  /// The operator, made with its object and a QBAndroidPermission on the first
  /// call (and again after that object was destroyed); nullptr without a
  /// running engine.
  static QBPermissionOperator* Instance();

  /// The kind's state from qbPermission.
  PermissionState CheckPermission(PermissionType _type);
  /// Runs qbPermission's request on the operator's object and ends with it.
  engine::Routine corPermissionRequest(PermissionType _type);

  /// The implementation in use; set by the first Instance(). Callers may run
  /// its corRequestPermission on their own objects.
  static engine::Ref<QBPermission> qbPermission;
  static engine::Ref<engine::GameObject> permissionObject;
  static engine::Ref<QBPermissionOperator> instance;

 private:
  static const bool registered;
};
