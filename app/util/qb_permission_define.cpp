/*
 * Maps permission kinds and states to fixed strings through switches that hold no state. The
 * operator's kinds fall back to storage for an unknown value, while the flag kinds answer nullopt
 * or their number, so a caller can tell that nothing matched.
 */
#include "app/util/qb_permission_define.h"

namespace Quorbel::Util {

const char* PermissionTypeName(PermissionType type) {
  switch (type) {
    case PermissionType::Camera:
      return "Camera";
    case PermissionType::Mic:
      return "Mic";
    case PermissionType::Storage:
      return "Storage";
  }
  // Reached only by a value cast from outside the enumerators; AndroidPermissionOf falls back to
  // storage as well, so name and permission still agree.
  return "Storage";
}

std::string AndroidPermissionOf(PermissionType type) {
  switch (type) {
    case PermissionType::Camera:
      return AndroidPermissionString::Camera;
    case PermissionType::Mic:
      return AndroidPermissionString::Mic;
    case PermissionType::Storage:
      return AndroidPermissionString::StorageWrite;
  }
  return AndroidPermissionString::StorageWrite;
}

std::optional<std::string> AndroidPermissionOf(QBPermissionDefine permission) {
  switch (permission) {
    case QBPermissionDefine::Camera:
      return AndroidPermissionString::Camera;
    case QBPermissionDefine::Mic:
      return AndroidPermissionString::Mic;
    case QBPermissionDefine::StorageWrite:
      return AndroidPermissionString::StorageWrite;
    case QBPermissionDefine::StorageRead:
      return AndroidPermissionString::StorageRead;
    // Listed by name instead of under a default, so a compiler that warns about unhandled
    // enumerators can point here when a kind is added.
    case QBPermissionDefine::Notification:
    case QBPermissionDefine::DeviceConnect:
    case QBPermissionDefine::Network:
      break;
  }
  return std::nullopt;
}

std::string PermissionDefineName(QBPermissionDefine permission) {
  switch (permission) {
    case QBPermissionDefine::Camera:
      return "Camera";
    case QBPermissionDefine::Mic:
      return "Mic";
    case QBPermissionDefine::StorageWrite:
      return "StorageWrite";
    case QBPermissionDefine::StorageRead:
      return "StorageRead";
    case QBPermissionDefine::Notification:
      return "Notification";
    case QBPermissionDefine::DeviceConnect:
      return "DeviceConnect";
    case QBPermissionDefine::Network:
      return "Network";
  }
  // Flags joined together match no case: Camera and Mic give 1 + 2 = 3, so the result is "3".
  return std::to_string(static_cast<int>(permission));
}

const char* PermissionStateName(PermissionState state) {
  switch (state) {
    case PermissionState::Denied:
      return "Denied";
    case PermissionState::Granted:
      return "Granted";
    case PermissionState::ShouldAsk:
      return "ShouldAsk";
  }
  return "?";
}

}  // namespace Quorbel::Util
