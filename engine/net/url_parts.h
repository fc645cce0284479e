// The parts of a URL that the transport policy judges, read by the same
// parser the transfer will use (libcurl's on the desktop, the browser's own
// in the web edition), so "http://a@b/" is judged as going to b.
#pragma once

#include <string>

namespace engine {

struct UrlParts {
  bool valid = false;
  std::string scheme;  // lower case
  std::string host;    // IPv6 literals keep their brackets
  std::string port;    // the explicit or the scheme's default port
};

/// Implemented by the transport backend (curl/ or fetch/).
UrlParts ParseUrl(const std::string& url);

}  // namespace engine
