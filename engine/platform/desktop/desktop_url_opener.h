// Opens URLs with the desktop's opener (xdg-open) and answers CanOpen from
// the desktop's scheme handlers (xdg-mime). Both programs are started without
// a shell, with the URL as one argument, and only after IsOpenableUrl passed.
// Headless runs start nothing: they log "open url : <url>" and answer CanOpen
// for http, https and the app's schemes only (plus TIDELET_URL_HANDLERS), so
// they do not depend on the machine they run on.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/platform/url_opener.h"

namespace engine {

class DesktopUrlOpener : public IUrlOpener, public PlatformFrameHook {
 public:
  /// Starts the opener with an argument list; true when it started.
  using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
  /// Asks whether a scheme has a handler (nullopt: the question could not be asked).
  using HandlerQuery = std::function<std::optional<bool>(const std::string& scheme)>;

  /// `headless`: log instead of starting programs. TIDELET_URL_HANDLERS (a comma
  /// list of schemes) adds schemes that count as handled.
  explicit DesktopUrlOpener(bool headless);

  bool CanOpen(const std::string& url) override;
  bool Open(const std::string& url) override;
  void SetAppSchemes(std::vector<std::string> schemes) override { appSchemes_ = std::move(schemes); }

  /// Replaces how programs are started and handlers are asked (tests).
  void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
  void SetHandlerQuery(HandlerQuery query) { query_ = std::move(query); }
  /// Schemes that count as handled whatever the desktop says.
  void SetKnownHandlers(std::vector<std::string> schemes) { known_ = std::move(schemes); }

  void PlatformFrame() override;

 private:
  bool headless_;
  std::vector<std::string> appSchemes_;
  std::vector<std::string> known_;
  std::map<std::string, bool> answers_;  // scheme -> has a handler
  Launcher launcher_;
  HandlerQuery query_;
};

}  // namespace engine
