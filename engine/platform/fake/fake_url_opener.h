// The URL opener of tests: applies the same checks as the desktop, records
// what was opened and what was refused, and answers CanOpen from a set of
// schemes the test declares handled (http and https always).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/platform/url_opener.h"

namespace engine {

class FakeUrlOpener : public IUrlOpener {
 public:
  bool CanOpen(const std::string& url) override;
  bool Open(const std::string& url) override;
  void SetAppSchemes(std::vector<std::string> schemes) override { appSchemes_ = std::move(schemes); }

  void SetHandled(const std::string& scheme, bool handled);
  const std::vector<std::string>& opened() const { return opened_; }
  const std::vector<std::string>& refused() const { return refused_; }

 private:
  std::vector<std::string> appSchemes_;
  std::set<std::string> handled_;
  std::vector<std::string> opened_, refused_;
};

}  // namespace engine
