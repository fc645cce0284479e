// Launch links on a desktop: the URL given on the command line is the launch
// URL; links delivered while running (Deliver) reach the handler once, on a
// later frame. URLs with control characters are refused and logged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/launch_links.h"

namespace engine {

class DesktopLaunchLinks : public ILaunchLinks {
 public:
  DesktopLaunchLinks() = default;

  std::string LaunchUrl() const override { return launchUrl_; }
  std::string TakeLaunchUrl() override;
  void SetLaunchUrl(std::string url) override;
  void SetLinkHandler(LinkHandler handler) override;
  void Deliver(std::string url) override;

 private:
  struct State {
    LinkHandler handler;
    std::vector<std::string> waiting;
  };
  std::string launchUrl_;
  bool taken_ = false;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

/// Whether a link may be taken in: no control characters, at most 8 KiB.
bool IsAcceptableLink(const std::string& url);

}  // namespace engine
