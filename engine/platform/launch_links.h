// The link that opened the app (a launch URL on the command line, an intent's
// data on a phone) and links delivered while it runs (dynamic links). A
// delivered link reaches the handler once.
#pragma once

#include <functional>
#include <string>

namespace engine {

class ILaunchLinks {
 public:
  using LinkHandler = std::function<void(const std::string& url)>;

  virtual ~ILaunchLinks() = default;
  /// The URL that launched (or last resumed) the app; empty when none.
  virtual std::string LaunchUrl() const = 0;
  /// The launch URL the first time it is asked for, empty after (a link acted on once).
  virtual std::string TakeLaunchUrl() = 0;
  /// Sets the launch URL (the command line's); a URL with control characters is refused (logged).
  virtual void SetLaunchUrl(std::string url) = 0;
  /// Receives each delivered link once, on a later frame; a link delivered before a
  /// handler was set waits for it.
  virtual void SetLinkHandler(LinkHandler handler) = 0;
  /// Delivers a link as if one had been opened while the app runs.
  virtual void Deliver(std::string url) = 0;
};

}  // namespace engine
