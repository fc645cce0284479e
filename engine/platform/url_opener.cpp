/*
 * Decides whether a URL may be handed to another program. IsOpenableUrl checks the raw text first,
 * takes the scheme from UrlScheme, compares it with a fixed list and the app's own schemes, then
 * looks at what follows the colon. The first failed check ends it with a reason.
 */
#include "engine/platform/url_opener.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {
// Long enough for any store or web link; a longer "URL" is not one we hand on.
constexpr size_t kMaxUrlBytes = 8192;

bool Fail(std::string* reason, const char* text) {
  if (reason) *reason = text;
  return false;
}
}  // namespace

std::string UrlScheme(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    // Bytes from 0x80 up are refused before isalnum, whose answer for them depends on the locale.
    if (c >= 0x80 || !(std::isalnum(c) || c == '+' || c == '-' || c == '.')) return {};
    scheme += static_cast<char>(std::tolower(c));
  }
  return scheme;
}

bool IsOpenableUrl(std::string_view url, const std::vector<std::string>& appSchemes, std::string* reason) {
  if (url.empty()) return Fail(reason, "empty URL");
  if (url.size() > kMaxUrlBytes) return Fail(reason, "URL too long");
  for (char ch : url) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) return Fail(reason, "control character in URL");
  }
  std::string scheme = UrlScheme(url);
  if (scheme.empty()) return Fail(reason, "no scheme");
  static const char* const kStandard[] = {"http", "https", "mailto", "market", "amzn", "itms-apps"};
  bool allowed = std::find(std::begin(kStandard), std::end(kStandard), scheme) != std::end(kStandard);
  for (const std::string& own : appSchemes) {
    std::string lower = own;
    // UrlScheme returns lower case, so an app scheme written "MyApp" has to be lowered to match.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!lower.empty() && lower == scheme) allowed = true;
  }
  if (!allowed) return Fail(reason, "scheme not allowed");
  std::string_view rest = url.substr(scheme.size() + 1);
  if (rest.empty()) return Fail(reason, "nothing after the scheme");
  if (scheme == "http" || scheme == "https") {
    if (rest.substr(0, 2) != "//") return Fail(reason, "no host");
    std::string_view host = rest.substr(2);
    // Without a delimiter find_first_of gives npos and the whole text is the host; "a.b/c" gives
    // "a.b", "/c" an empty host.
    host = host.substr(0, host.find_first_of("/?#"));
    if (host.empty()) return Fail(reason, "no host");
  }
  return true;
}

}  // namespace engine
