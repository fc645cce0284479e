#include "engine/net/transport_policy.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>

#include "engine/core/log.h"
#include "engine/net/url_parts.h"

namespace engine {
namespace {

std::atomic<bool> insecureHttpAllowed{false};

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool LooksSecret(std::string_view name) {
  static constexpr std::array<std::string_view, 7> kWords = {"key", "token", "password", "passwd", "secret", "sig", "auth"};
  const std::string lower = Lower(name);
  return std::any_of(kWords.begin(), kWords.end(), [&](std::string_view w) { return lower.find(w) != std::string::npos; });
}

}  // namespace

void AllowInsecureHttp(bool allow) { insecureHttpAllowed = allow; }

bool IsInsecureHttpAllowed() { return insecureHttpAllowed; }

bool IsLoopbackHost(std::string_view host) {
  std::string name = Lower(host);
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  if (!name.empty() && name.back() == '.') name.pop_back();  // "localhost." is the same name
  if (name == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, name.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, name.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

std::string TransportRefusal(const std::string& url) {
  const UrlParts parts = ParseUrl(url);
  if (!parts.valid) return "invalid URL";
  if (parts.scheme == "https") return "";
  if (parts.scheme != "http") return Format("scheme {0} refused: only http and https are used", {parts.scheme});
  if (IsLoopbackHost(parts.host) || IsInsecureHttpAllowed()) return "";
  return Format("plain http refused for {0}: set allow-insecure-http to permit it", {parts.host});
}

std::string RedactUrl(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  // User info: "scheme://user:secret@host" keeps only the host.
  std::size_t authority = url.find("://");
  std::size_t rest = 0;
  if (authority != std::string_view::npos) {
    authority += 3;
    const std::size_t end = std::min(url.find_first_of("/?#", authority), url.size());
    const std::size_t at = url.substr(0, end).rfind('@');
    out.append(url.substr(0, authority));
    if (at != std::string_view::npos && at >= authority) {
      out.append("***@");
      rest = at + 1;
    } else {
      rest = authority;
    }
  }
  const std::size_t query = url.find('?', rest);
  if (query == std::string_view::npos) {
    out.append(url.substr(rest));
    return out;
  }
  const std::size_t fragment = std::min(url.find('#', query), url.size());
  out.append(url.substr(rest, query + 1 - rest));
  std::string_view params = url.substr(query + 1, fragment - query - 1);
  bool first = true;
  while (true) {
    const std::size_t amp = params.find('&');
    std::string_view param = params.substr(0, amp);
    if (!first) out.push_back('&');
    first = false;
    const std::size_t eq = param.find('=');
    if (eq != std::string_view::npos && LooksSecret(param.substr(0, eq))) {
      out.append(param.substr(0, eq + 1)).append("***");
    } else {
      out.append(param);
    }
    if (amp == std::string_view::npos) break;
    params.remove_prefix(amp + 1);
  }
  out.append(url.substr(fragment));
  return out;
}

}  // namespace engine
