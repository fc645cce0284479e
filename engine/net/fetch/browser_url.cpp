// URL parsing by the browser's own URL parser, the one its requests use.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/net/url_parts.h"

namespace {

// "scheme\nhost\nport" with the scheme's default port filled in, or "" when
// the browser refuses the URL (no guessing of a missing scheme either).
EM_JS(char*, tidelet_parse_url, (const char* text), {
  try {
    var url = new URL(UTF8ToString(text));
    var scheme = url.protocol.replace(/:$/, '').toLowerCase();
    var port = url.port || ({ http: '80', https: '443', ws: '80', wss: '443', ftp: '21' }[scheme] || '');
    var joined = scheme + '\n' + url.hostname + '\n' + port;
    var size = lengthBytesUTF8(joined) + 1;
    var out = _malloc(size);
    stringToUTF8(joined, out, size);
    return out;
  } catch (e) {
    return 0;
  }
});

}  // namespace

namespace engine {

UrlParts ParseUrl(const std::string& url) {
  UrlParts parts;
  char* joined = tidelet_parse_url(url.c_str());
  if (!joined) return parts;
  std::string text(joined);
  std::free(joined);
  const size_t a = text.find('\n');
  const size_t b = text.find('\n', a + 1);
  if (a == std::string::npos || b == std::string::npos) return parts;
  parts.scheme = text.substr(0, a);
  parts.host = text.substr(a + 1, b - a - 1);
  parts.port = text.substr(b + 1);
  parts.valid = !parts.scheme.empty() && !parts.host.empty();
  return parts;
}

}  // namespace engine
