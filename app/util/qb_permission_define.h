// The vocabulary of runtime permissions: the flag kinds the application
// services ask about, the three kinds the permission operator handles, the
// states it answers, and the operating system's name of each kind. The
// platform's runtime-permission service (engine/platform/permissions.h) names
// permissions by these strings on every platform, so one table serves all.
#pragma once

#include <optional>
#include <string>

namespace Quorbel::Util {

/// Flags of permission kinds used by the application services.
enum class QBPermissionDefine : int {
  Camera = 1,
  Mic = 2,
  StorageWrite = 4,
  StorageRead = 8,
  Notification = 16,
  DeviceConnect = 32,
  Network = 64,
};

/// Kinds used by the permission operator. Their names are the keys of the
/// asked marks in stored preferences, so they never change.
enum class PermissionType : int {
  Camera = 0,
  Mic = 1,
  Storage = 2,
};

enum class PermissionState : int {
  Denied = 0,
  Granted = 1,
  ShouldAsk = 2,
};

struct AndroidPermissionString {
  static constexpr const char* Camera = "android.permission.CAMERA";
  static constexpr const char* StorageWrite = "android.permission.WRITE_EXTERNAL_STORAGE";
  static constexpr const char* StorageRead = "android.permission.READ_EXTERNAL_STORAGE";
  static constexpr const char* Mic = "android.permission.RECORD_AUDIO";
};

/// "Camera", "Mic", "Storage": the stored-preference key of the kind's asked mark.
const char* PermissionTypeName(PermissionType type);
/// The operating system's permission of a kind (Storage asks for writing).
std::string AndroidPermissionOf(PermissionType type);
/// The operating system's permission of a flag kind; nullopt for the kinds
/// that have none to ask for (Notification, DeviceConnect, Network) and for
/// values that are not a single kind.
std::optional<std::string> AndroidPermissionOf(QBPermissionDefine permission);
/// "Camera", "Notification" ...; the number for a value that is not a single kind.
std::string PermissionDefineName(QBPermissionDefine permission);
const char* PermissionStateName(PermissionState state);

}  // namespace Quorbel::Util

// QBPermission and the operator live outside any namespace and speak of these
// kinds and states without qualification.
using Quorbel::Util::PermissionState;
using Quorbel::Util::PermissionType;
