// URL parsing through libcurl's own parser, so that the transport policy
// judges a URL exactly as the transfer will read it ("http://a@b/" goes to b).
#pragma once

#include <string>

namespace engine::curl {

struct UrlParts {
  bool valid = false;
  std::string scheme;  // lower case
  std::string host;    // IPv6 literals keep their brackets
  std::string port;    // the explicit or the scheme's default port
};

UrlParts ParseUrl(const std::string& url);

}  // namespace engine::curl
