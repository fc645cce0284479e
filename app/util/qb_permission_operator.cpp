/*
 * Builds the permission object on demand and forwards checks and requests to the implementation
 * held in the class-wide qbPermission. While that reference is empty, a check answers Denied and a
 * request ends at once. Instance() therefore has to run first.
 */
#include "app/util/qb_permission_operator.h"

#include "engine/core/class_state.h"
#include "engine/core/log.h"

engine::Ref<QBPermission> QBPermissionOperator::qbPermission;
engine::Ref<engine::GameObject> QBPermissionOperator::permissionObject;
engine::Ref<QBPermissionOperator> QBPermissionOperator::instance;
const bool QBPermissionOperator::registered = engine::ClassState::Register([] {
  qbPermission.reset();
  permissionObject.reset();
  instance.reset();
});

QBPermissionOperator* QBPermissionOperator::Instance() {
  if (instance) return instance.get();
  engine::GameObject* object = engine::GameObject::Create(kObjectName);
  if (!object) return nullptr;  // no running engine (logged by Create)
  engine::DontDestroyOnLoad(object);
  permissionObject = object;
  qbPermission = object->AddComponent<QBAndroidPermission>();
  // Set last: this reference alone decides whether the next call builds a new object.
  instance = object->AddComponent<QBPermissionOperator>();
  return instance.get();
}

PermissionState QBPermissionOperator::CheckPermission(PermissionType _type) {
  if (!qbPermission) {
    engine::Log::Warning("QBPermissionOperator: no permission implementation; answering Denied");
    return PermissionState::Denied;
  }
  return qbPermission->CheckPermission(_type);
}

engine::Routine QBPermissionOperator::corPermissionRequest(PermissionType _type) {
  if (!qbPermission) co_return;
  // Waiting on the handle ends this routine after the request; no outcome is returned, so callers
  // ask CheckPermission() afterwards.
  engine::RoutineHandle request = StartRoutine(qbPermission->corRequestPermission(_type), "corRequestPermission");
  co_await engine::WaitRoutine(request);
}
