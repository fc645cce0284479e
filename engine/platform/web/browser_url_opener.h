// Opens URLs in a new browser tab (window.open, no opener handed over). A page
// cannot ask which apps are installed: CanOpen says yes only for what a
// browser opens itself (http, https, mailto). Every URL passes IsOpenableUrl
// first, as on the desktop.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/url_opener.h"

namespace engine {

class BrowserUrlOpener : public IUrlOpener {
 public:
  bool CanOpen(const std::string& url) override;
  bool Open(const std::string& url) override;
  void SetAppSchemes(std::vector<std::string> schemes) override { appSchemes_ = std::move(schemes); }

 private:
  std::vector<std::string> appSchemes_;
};

}  // namespace engine
