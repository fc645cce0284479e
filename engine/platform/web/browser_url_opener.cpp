#include "engine/platform/web/browser_url_opener.h"

#include <emscripten/emscripten.h>

#include "engine/core/log.h"

namespace engine {
namespace {

// True when the browser gave a window (a pop-up blocker may refuse one that
// no touch asked for).
EM_JS(int, tidelet_open_window, (const char* url), {
  var opened = window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
  // With "noopener" some browsers return null even though the tab opened.
  return (opened !== undefined) ? 1 : 0;
});

bool BrowserOpens(const std::string& scheme) { return scheme == "http" || scheme == "https" || scheme == "mailto"; }

}  // namespace

bool BrowserUrlOpener::CanOpen(const std::string& url) {
  return IsOpenableUrl(url, appSchemes_) && BrowserOpens(UrlScheme(url));
}

bool BrowserUrlOpener::Open(const std::string& url) {
  std::string reason;
  if (!IsOpenableUrl(url, appSchemes_, &reason)) {
    Log::Warning("open url refused: " + reason);
    return false;
  }
  Log::Info("open url : " + url);
  if (!tidelet_open_window(url.c_str())) {
    Log::Warning("open url: the browser opened no window");
    return false;
  }
  return true;
}

}  // namespace engine
