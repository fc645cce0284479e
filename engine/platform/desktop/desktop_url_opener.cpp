/*
 * Decides whether a URL's scheme has a handler and opens URLs through xdg-open. CanOpen goes from
 * cheap checks to a query of the desktop, whose answers it remembers per scheme. Open does not
 * consult CanOpen; it applies its own check against the app's schemes. Headless runs neither query
 * the desktop nor launch anything.
 */
#include "engine/platform/desktop/desktop_url_opener.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/desktop/child_process.h"

namespace engine {
namespace {
constexpr auto kQueryTimeout = std::chrono::milliseconds(2000);

bool StartOpener(const std::vector<std::string>& argv) {
  std::string error;
  // A negative result means the program did not start. Success says only that the opener was
  // started, not that it opened the URL.
  if (StartProgram(argv, &error) < 0) {
    Log::Error("open url: " + error);
    return false;
  }
  return true;
}

// xdg-mime names the .desktop file of the default handler, or nothing.
std::optional<bool> AskXdgMime(const std::string& scheme) {
  ProcessOutput out = RunProgram({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme}, kQueryTimeout);
  if (!out.started || out.timedOut) {
    Log::Warning("open url: cannot ask for a handler of '" + scheme + "': " + out.error);
    return std::nullopt;
  }
  // Both a zero exit code and some non-blank output are needed to count as a handler.
  bool any = out.exitCode == 0 && out.out.find_first_not_of(" \t\r\n") != std::string::npos;
  return any;
}

std::vector<std::string> SchemesFromEnvironment() {
  std::vector<std::string> out;
  const char* value = std::getenv("TIDELET_URL_HANDLERS");
  if (!value) return out;
  std::stringstream list(value);
  std::string item;
  while (std::getline(list, item, ',')) {
    size_t first = item.find_first_not_of(" \t"), last = item.find_last_not_of(" \t");
    if (first == std::string::npos) continue;
    // The added colon lets UrlScheme parse a bare name. From " tel , ,mailto" the items become
    // "tel:" and "mailto:", and the blank one is skipped above.
    std::string scheme = UrlScheme(item.substr(first, last - first + 1) + ":");
    if (!scheme.empty()) out.push_back(scheme);
  }
  return out;
}
}  // namespace

DesktopUrlOpener::DesktopUrlOpener(bool headless)
    : headless_(headless), known_(SchemesFromEnvironment()), launcher_(StartOpener), query_(AskXdgMime) {}

bool DesktopUrlOpener::CanOpen(const std::string& url) {
  std::string scheme = UrlScheme(url);
  if (scheme.empty()) return false;
  if (scheme == "http" || scheme == "https") return true;
  if (std::find(known_.begin(), known_.end(), scheme) != known_.end()) return true;
  // Without a desktop to ask, only the app's own schemes count beyond those accepted above.
  if (headless_) {
    for (const std::string& own : appSchemes_)
      if (UrlScheme(own + ":") == scheme) return true;
    return false;
  }
  // Answers, including "no handler", are kept for the life of this object, so a handler installed
  // later is not noticed for that scheme.
  if (auto it = answers_.find(scheme); it != answers_.end()) return it->second;
  std::optional<bool> answer = query_ ? query_(scheme) : std::nullopt;
  // An answer that could not be had is not kept: the next call asks again.
  if (answer) answers_[scheme] = *answer;
  return answer.value_or(false);
}

bool DesktopUrlOpener::Open(const std::string& url) {
  std::string reason;
  if (!IsOpenableUrl(url, appSchemes_, &reason)) {
    Log::Warning("open url refused (" + reason + ")");
    return false;
  }
  Log::Info("open url : " + url);
  // Reports success for an accepted URL although no program is started.
  if (headless_) return true;
  return launcher_ && launcher_({"xdg-open", url});
}

void DesktopUrlOpener::PlatformFrame() {
  // Headless runs start no programs here, so they have none to collect.
  if (!headless_) ReapStartedPrograms();
}

}  // namespace engine
