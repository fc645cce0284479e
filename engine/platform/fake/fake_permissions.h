// Permissions of tests: each permission's state is set by the test (granted
// unless set), and so is the answer the "user" gives to a request; the
// answer arrives on a later frame and is then the permission's state.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/permissions.h"

namespace engine {

class FakePermissions : public IPermissions {
 public:
  PermissionStatus Check(const std::string& permission) override;
  void Request(const std::string& permission, Answer answer) override;
  void SetMode(PermissionMode mode) override { mode_ = mode; }
  PermissionMode Mode() const override { return mode_; }
  void SetWording(Wording wording) override { wording_ = std::move(wording); }

  void SetStatus(const std::string& permission, PermissionStatus status) { (*state_)[permission] = status; }
  /// What the user answers when asked for the permission (granted unless set).
  void SetAnswer(const std::string& permission, bool granted) { answers_[permission] = granted; }
  const std::vector<std::string>& requests() const { return requests_; }
  const Wording& wording() const { return wording_; }

 private:
  PermissionMode mode_ = PermissionMode::Grant;
  Wording wording_;
  std::shared_ptr<std::map<std::string, PermissionStatus>> state_ =
      std::make_shared<std::map<std::string, PermissionStatus>>();
  std::map<std::string, bool> answers_;
  std::vector<std::string> requests_;
};

}  // namespace engine
