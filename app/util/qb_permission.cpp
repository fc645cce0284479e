#include "app/util/qb_permission.h"

#include <memory>

#include "engine/core/application.h"
#include "engine/data/player_prefs.h"
#include "engine/platform/platform.h"

using Quorbel::Util::AndroidPermissionOf;
using Quorbel::Util::PermissionTypeName;

engine::Routine QBAndroidPermission::corRequestPermission(PermissionType _type) {
  p = AndroidPermissionOf(_type);
  if (engine::Platform::Permissions().Check(p) != engine::PermissionStatus::Granted) {
    // The answer is kept apart from the focus: on a phone the system dialog
    // takes the focus away, on a desktop the app keeps it while its own
    // dialog asks, so only both together say the question is over.
    auto answered = std::make_shared<bool>(false);
    engine::Platform::Permissions().Request(p, [answered](bool) { *answered = true; });
    co_await engine::Seconds(kDialogOpenSeconds);
    auto closed = [answered] { return *answered && engine::Application::isFocused(); };
    co_await engine::Until(closed);
  }
  engine::PlayerPrefs::SetInt(PermissionTypeName(_type), 0);
}

PermissionState QBAndroidPermission::CheckPermission(PermissionType _type) {
  p = AndroidPermissionOf(_type);
  if (engine::Platform::Permissions().Check(p) == engine::PermissionStatus::Granted) return PermissionState::Granted;
  return engine::PlayerPrefs::HasKey(PermissionTypeName(_type)) ? PermissionState::Denied : PermissionState::ShouldAsk;
}
