/*
 * Keeps the URL the program was started with and passes later links to a handler. A link that
 * arrives with no handler set waits in a state block, which posted callbacks share so that they
 * can run without this object. The handler is called only from jobs on the platform queue, not
 * from inside Deliver or SetLinkHandler.
 */
#include "engine/platform/desktop/desktop_launch_links.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/net/transport_policy.h"
#include "engine/platform/platform.h"

namespace engine {

bool IsAcceptableLink(const std::string& url) {
  if (url.size() > 8192) return false;
  return std::none_of(url.begin(), url.end(), [](char ch) {
    // Plain char may be signed, and then a UTF-8 byte such as 0xC3 would be negative and count as
    // below 0x20.
    unsigned char c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7f;
  });
}

std::string DesktopLaunchLinks::TakeLaunchUrl() {
  if (taken_) return {};
  taken_ = true;
  return launchUrl_;
}

void DesktopLaunchLinks::SetLaunchUrl(std::string url) {
  if (!IsAcceptableLink(url)) {
    Log::Warning("launch url refused: control characters or too long");
    return;
  }
  launchUrl_ = std::move(url);
  // A new URL can be taken again, even when an earlier one already was.
  taken_ = false;
  // A link may carry a token in its query: logged as web-request addresses are.
  if (!launchUrl_.empty()) Log::Info("launch url : " + RedactUrl(launchUrl_));
}

void DesktopLaunchLinks::SetLinkHandler(LinkHandler handler) {
  state_->handler = std::move(handler);
  if (!state_->handler || state_->waiting.empty()) return;
  Platform::Queue().Post([state = state_] {
    std::vector<std::string> links;
    // The swap empties the list before any handler runs, so a second posted job finds nothing to
    // repeat.
    links.swap(state->waiting);
    for (const std::string& link : links)
      if (state->handler) state->handler(link);
  });
}

void DesktopLaunchLinks::Deliver(std::string url) {
  if (url.empty() || !IsAcceptableLink(url)) {
    Log::Warning("link refused: empty, control characters or too long");
    return;
  }
  if (!state_->handler) {
    state_->waiting.push_back(std::move(url));
    return;
  }
  Platform::Queue().Post([state = state_, url = std::move(url)] {
    // The handler may have been cleared since posting; the link then waits for the next one.
    if (state->handler) state->handler(url);
    else state->waiting.push_back(url);
  });
}

}  // namespace engine
