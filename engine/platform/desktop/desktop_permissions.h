// Runtime permissions on a desktop, where nothing needs them: by default every
// permission is granted. The mode (TIDELET_PERMISSIONS=grant|deny|ask, or
// SetMode) lets a run take the refusal paths: "deny" refuses every request,
// "ask" puts the question to the person through a two-button dialog in the
// app's wording. Answers are remembered for the run only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/platform/permissions.h"

namespace engine {

class DesktopPermissions : public IPermissions {
 public:
  explicit DesktopPermissions(PermissionMode mode);
  /// TIDELET_PERMISSIONS, else Grant (an unknown word is logged and ignored).
  static PermissionMode ModeFromEnvironment();

  PermissionStatus Check(const std::string& permission) override;
  void Request(const std::string& permission, Answer answer) override;
  void SetMode(PermissionMode mode) override { mode_ = mode; }
  PermissionMode Mode() const override { return mode_; }
  void SetWording(Wording wording) override { wording_ = std::move(wording); }

 private:
  PermissionMode mode_;
  Wording wording_;
  // Shared with pending dialogs, which may answer after this object is replaced.
  std::shared_ptr<std::map<std::string, bool>> answers_ = std::make_shared<std::map<std::string, bool>>();
};

}  // namespace engine
