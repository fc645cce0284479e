// Opening a URL in another program (browser, store, mail), and asking whether
// some program handles a URL's scheme (is another app installed). URLs come
// from servers, so what may be opened is checked here, once, for every
// implementation: only known schemes, no control characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class IUrlOpener {
 public:
  virtual ~IUrlOpener() = default;
  /// Whether some program handles the URL's scheme.
  virtual bool CanOpen(const std::string& url) = 0;
  /// Opens the URL; false (logged) when it is refused or could not be handed over.
  virtual bool Open(const std::string& url) = 0;
  /// The app's own URL schemes, which may be opened besides the standard ones.
  virtual void SetAppSchemes(std::vector<std::string> schemes) = 0;
};

/// The scheme of an absolute URL in lower case ("HTTPS://x" gives "https"), or
/// empty when the text does not start with a valid scheme and ":".
std::string UrlScheme(std::string_view url);

/// Whether a URL may be handed to another program: no control characters, at
/// most 8 KiB, a valid scheme that is http, https, mailto, market, amzn, itms-apps or one of
/// `appSchemes`, and for http and https a host after "//". On refusal the reason
/// goes to `reason` when it is not null.
bool IsOpenableUrl(std::string_view url, const std::vector<std::string>& appSchemes, std::string* reason = nullptr);

}  // namespace engine
