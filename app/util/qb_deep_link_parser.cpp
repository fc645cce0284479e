/*
 * Turns a received link into an action name and a set of query values. A constructor picks or
 * takes the source text and Parse does the rest: it undoes HTML escapes, then percent escapes,
 * splits the result with ParseAbsoluteUri and reads the action and the query from the parts.
 * Failures are not thrown but logged or shown through isVaildAction, so callers must test that
 * flag before acting. Both constructors also clear the shared received mark of
 * QBFirebaseDynamicLinkReciver.
 */
#include "app/util/qb_deep_link_parser.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "app/util/qb_application.h"
#include "app/util/qb_firebase_dynamic_link_reciver.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace Quorbel::Util {
namespace {

// Zero, surrogates and values above 0x10FFFF become the replacement character U+FFFD, so the
// output stays valid UTF-8. For 0xA0 the two-byte branch gives 0xC0 | 2 and 0x80 | 0x20, that is
// C2 A0.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Returns -1 for a character that is not a hex digit; callers test the sign before using the
// value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The named references a link can carry (HTML's escapes of URL characters
// and the common punctuation); an unknown name stays as written.
struct NamedRef {
  const char* name;
  std::uint32_t cp;
};
constexpr NamedRef kNamed[] = {
    {"amp", '&'},     {"lt", '<'},      {"gt", '>'},      {"quot", '"'},   {"apos", '\''},
    {"nbsp", 0xA0},   {"num", '#'},     {"percnt", '%'},  {"quest", '?'},  {"equals", '='},
    {"sol", '/'},     {"colon", ':'},   {"plus", '+'},    {"semi", ';'},   {"excl", '!'},
    {"dollar", '$'},  {"commat", '@'},  {"lpar", '('},    {"rpar", ')'},   {"comma", ','},
    {"period", '.'},  {"lowbar", '_'},  {"hyphen", '-'},  {"tilde", '~'},  {"ast", '*'},
};

}  // namespace

// Makes a single pass, so decoded text is not decoded again: "&amp;lt;" becomes "&lt;". A
// reference that cannot be resolved yields only its "&", and scanning resumes at the next
// character. In "&b=2&amp;c" the first "&" therefore stays, and the "&amp;" after it is still
// decoded.
std::string QBDeepLinkParser::DecodeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    std::size_t semi = text.find(';', i + 1);
    // Limits the text between "&" and ";" to 11 characters, so a plain query separator is not
    // paired with a distant semicolon.
    if (semi == std::string_view::npos || semi - i > 12) {
      out += '&';
      continue;
    }
    std::string_view body = text.substr(i + 1, semi - i - 1);
    bool done = false;
    if (body.size() >= 2 && body[0] == '#') {
      bool hex = body[1] == 'x' || body[1] == 'X';
      std::string_view digits = body.substr(hex ? 2 : 1);
      std::uint32_t cp = 0;
      // Seven digits cannot overflow 32 bits even in hex (0xFFFFFFF). "&#38;" and "&#x26;" both
      // give 38, an ampersand, while "&#x;" has no digits and stays as written.
      bool ok = !digits.empty() && digits.size() <= 7;
      for (char c : digits) {
        int v = hex ? HexValue(c) : (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : -1);
        if (v < 0) ok = false;
        else cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
      }
      if (ok) {
        AppendUtf8(out, cp);
        done = true;
      }
    } else {
      for (const NamedRef& ref : kNamed) {
        if (body == ref.name) {
          AppendUtf8(out, ref.cp);
          done = true;
          break;
        }
      }
    }
    if (done) {
      // Jumps to the semicolon; the loop's own increment then steps past it.
      i = semi;
    } else {
      out += '&';
    }
  }
  return out;
}

// A "+" becomes a space and "%41" becomes 4 * 16 + 1 = 65, "A". A "%" without two hex digits after
// it is kept as it is.
std::string QBDeepLinkParser::DecodeUrl(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Returns nothing unless the text starts with a scheme: a letter, then letters, digits, "+", "-"
// or "." up to the first colon. Scheme and host are lowercased; path and query keep their case,
// and the query keeps its leading "?".
std::optional<ParsedUri> QBDeepLinkParser::ParseAbsoluteUri(std::string_view text) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
  for (std::size_t i = 1; i < colon; ++i) {
    char c = text[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  // Decoded links may hold spaces; control characters make no link.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
  ParsedUri uri;
  uri.text = std::string(text);
  for (std::size_t i = 0; i < colon; ++i)
    uri.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  std::string_view rest = text.substr(colon + 1);
  // The fragment is cut before the query is looked for, so a "?" behind "#" does not start a
  // query.
  if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  std::string_view beforeQuery = rest;
  if (std::size_t q = rest.find('?'); q != std::string_view::npos) {
    uri.query = std::string(rest.substr(q));
    beforeQuery = rest.substr(0, q);
  }
  if (beforeQuery.substr(0, 2) == "//") {
    std::string_view authority = beforeQuery.substr(2);
    std::size_t slash = authority.find('/');
    if (slash != std::string_view::npos) {
      uri.path = std::string(authority.substr(slash));
      authority = authority.substr(0, slash);
    }
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    // A bracketed IPv6 host contains colons itself, so it ends at "]" and not at the first colon:
    // "[::1]:80" gives "[::1]", while "Host:80" gives "host".
    if (!authority.empty() && authority[0] == '[') {
      std::size_t close = authority.find(']');
      uri.host = std::string(authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1));
    } else {
      uri.host = std::string(authority.substr(0, authority.find(':')));
    }
    for (char& c : uri.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Other schemes may have an empty host; for http and https it makes the link invalid.
    if (uri.host.empty() && (uri.scheme == "http" || uri.scheme == "https")) return std::nullopt;
  } else {
    uri.path = std::string(beforeQuery);
  }
  return uri;
}

QBDeepLinkParser::QBDeepLinkParser() {
  std::string source;
  // A received dynamic link takes precedence over the platform's link. The member flag has to be
  // set before Parse, which uses it to choose between path and host.
  if (QBFirebaseDynamicLinkReciver::IsRecivedDynamicLink()) {
    source = QBFirebaseDynamicLinkReciver::GetDynamicURLString();
    isRecivedDynamicLink = true;
  } else if (QBApplication* services = QBApplication::Existing(); services && services->application) {
    source = services->application->GetDeeplinkURL();
  } else {
    // The services have not started yet: the link the platform was opened with.
    source = engine::Platform::LaunchLinks().LaunchUrl();
  }
  // Cleared only after the mark and its text have been read, so the same dynamic link is not
  // picked up by the next parser.
  QBFirebaseDynamicLinkReciver::SetRecivedDynamicLink(false);
  Parse(source);
}

QBDeepLinkParser::QBDeepLinkParser(std::string_view link) {
  QBFirebaseDynamicLinkReciver::SetRecivedDynamicLink(false);
  Parse(link);
}

void QBDeepLinkParser::Parse(std::string_view source) {
  if (source.empty()) {
    isVaildAction = false;
    return;
  }
  // HTML escapes are undone first, so one that appears only through percent decoding stays as
  // text: "%26amp%3B" ends as "&amp;".
  std::string decoded = DecodeUrl(DecodeHtml(source));
  deepLinkURI = ParseAbsoluteUri(decoded);
  if (!deepLinkURI) {
    // The link is not an absolute URI: nothing to act on.
    engine::Log::Error("[Exception] Invalid URI: The format of the URI could not be determined: " + decoded);
    isVaildAction = false;
    return;
  }
  isVaildAction = true;

  // Web and dynamic links carry the action in the path, other schemes in the host. Slashes are
  // dropped rather than turned into separators, so the path "/open/shop" gives "openshop".
  bool byPath = deepLinkURI->scheme.find("http") != std::string::npos || isRecivedDynamicLink;
  for (char c : byPath ? deepLinkURI->path : deepLinkURI->host)
    if (c != '/') actionName += c;

  // A lone "?" is no query either.
  std::string cleaned;
  for (char c : deepLinkURI->query)
    if (c != '?') cleaned += c;
  // Without a query the action is not valid, although actionName and deepLinkURI are already
  // filled.
  if (cleaned.empty()) {
    isVaildAction = false;
    return;
  }
  // Starts with one empty piece so that pieces.back() exists for the first character. "id=7&tab=2"
  // splits into "id=7" and "tab=2".
  std::vector<std::string> pieces(1);
  for (char c : cleaned) {
    if (c == '&' || c == '%') pieces.emplace_back();
    else pieces.back() += c;
  }
  // A faulty piece ends the reading, but the pairs stored before it remain and isVaildAction stays
  // true.
  for (const std::string& piece : pieces) {
    std::size_t eq = piece.find('=');
    if (eq == std::string::npos) {
      engine::Log::Error("[Exception] deeplink query piece without \"=\": \"" + piece + "\"");
      return;
    }
    std::string key = piece.substr(0, eq);
    std::string rest = piece.substr(eq + 1);
    // The value ends at a second "=", so "a=1=2" stores "1" under "a".
    std::string value = rest.substr(0, rest.find('='));
    // On a repeated key emplace leaves the first value in place.
    if (!diQuerys.emplace(key, value).second) {
      engine::Log::Error("[Exception] deeplink query key repeated: \"" + key + "\"");
      return;
    }
  }
}

}  // namespace Quorbel::Util
