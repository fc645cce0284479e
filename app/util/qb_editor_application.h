// The application services of a development machine: fixed answers, so that
// the rest of the app runs without any platform behind it. Test mode is always
// on, every permission counts as granted, storage always suffices, and
// reminders, permission requests and the launch URL are nothing. Chosen by
// QBApplication with --editor (SetUseEditorApplication) or when the engine
// reports RuntimePlatform::Editor.
#pragma once

#include "app/util/iqb_application.h"
#include "app/util/scene_singleton.h"

namespace Quorbel::Util {

class QBEditorApplication : public SceneSingleton<QBEditorApplication>, public IQBApplication {
 public:
  const char* TypeName() const override { return "QBEditorApplication"; }

  /// "".
  std::string GetDataPath() override;
  /// Does nothing and never calls `result`.
  void PermissionCheck(QBPermissionDefine permissionDefine, std::function<void(bool)> result) override;
  /// true.
  bool IsPermission(QBPermissionDefine permissionDefine) override;
  /// Schedules nothing.
  void AddLocalPush(int id, const std::string& date, const std::string& msg) override;
  /// true, without a toast.
  bool IsTestMode() override;
  bool IsTestModeNonMessage() override;
  /// "".
  std::string GetDeeplinkURL() override;
  /// true.
  bool CheckAvailableStorageSpace(uint64_t checkSize) override;
};

}  // namespace Quorbel::Util
