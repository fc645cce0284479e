/*
 * Splits a URL into scheme, host and port with libcurl's parser; one it rejects comes back as a
 * default UrlParts.
 */
#include "engine/net/curl/curl_url.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace engine {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// libcurl allocates the text, so it is copied and then released with curl_free; an absent part
// gives "".
std::string Part(CURLU* url, CURLUPart what, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, what, &text, flags) != CURLUE_OK || !text) return "";
  std::string result(text);
  curl_free(text);
  return result;
}

}  // namespace

UrlParts ParseUrl(const std::string& url) {
  UrlParts parts;
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  // No guessing of a missing scheme: "example.com/x" is not a URL here.
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return parts;
  parts.scheme = Part(handle.get(), CURLUPART_SCHEME);
  std::transform(parts.scheme.begin(), parts.scheme.end(), parts.scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  parts.host = Part(handle.get(), CURLUPART_HOST);
  parts.port = Part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  parts.valid = !parts.scheme.empty() && !parts.host.empty();
  return parts;
}

}  // namespace engine
