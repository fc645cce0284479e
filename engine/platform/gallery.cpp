/*
 * Turns a requested album or file name into a single path component, or refuses it. The name is
 * decoded one code point at a time, so bytes are copied only once their whole sequence has proved
 * valid. Trimming, the leading-dot rule and the length cut then work on the cleaned copy, in that
 * order.
 */
#include "engine/platform/gallery.h"

namespace engine {
namespace {
constexpr size_t kMaxNameBytes = 200;
constexpr size_t kMaxKeptExtension = 16;

// Decodes one UTF-8 sequence at s[i]; false for an invalid, overlong or
// surrogate sequence.
bool NextCodePoint(std::string_view s, size_t& i, char32_t& cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    cp = c;
    ++i;
    return true;
  }
  int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
  // The sequence's last byte is at i + extra, so one cut off by the end of the name is refused
  // before that byte is read.
  if (extra == 0 || i + static_cast<size_t>(extra) >= s.size()) return false;
  // Keeps the lead byte's payload bits. For E2 82 AC the mask is 0x0F, and cp goes 2, 0x82,
  // 0x20AC.
  cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((t & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (t & 0x3F);
  }
  static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // The minimum for each length rejects overlong forms, such as C0 AF for '/'.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += static_cast<size_t>(extra) + 1;
  return true;
}

// C0 and C1 controls, and the marks that reorder text (a name must read as it is stored).
bool IsControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x200E && cp <= 0x200F) ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 || cp == 0x2029;
}

void TrimEnd(std::string& s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.pop_back();
}

// Cuts at most `max` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& s, size_t max) {
  if (s.size() <= max) return s;
  // s[end] is the first byte dropped; while it is a continuation byte, the cut moves back to its
  // lead byte.
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return s.substr(0, end);
}
}  // namespace

std::optional<std::string> SanitiseGalleryName(std::string_view name) {
  if (name == "." || name == "..") return std::nullopt;
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    size_t start = i;
    char32_t cp = 0;
    if (!NextCodePoint(name, i, cp)) return std::nullopt;
    if (IsControl(cp) || cp == '/' || cp == '\\') return std::nullopt;
    switch (cp) {
      case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        out += '_';
        break;
      default:
        out.append(name.substr(start, i - start));
    }
  }
  size_t first = out.find_first_not_of(' ');
  out = first == std::string::npos ? std::string{} : out.substr(first);
  TrimEnd(out);
  // A name of only spaces and dots, such as "...", has become empty by now.
  if (out.empty()) return std::nullopt;
  if (out[0] == '.') out[0] = '_';
  if (out.size() > kMaxNameBytes) {
    size_t dot = out.rfind('.');
    std::string extension =
        dot != std::string::npos && out.size() - dot <= kMaxKeptExtension ? out.substr(dot) : std::string{};
    // The extension is kept whole: a 300-byte name ending in ".png" gets a 196-byte stem, 200
    // bytes in all.
    std::string stem = CutUtf8(out.substr(0, out.size() - extension.size()), kMaxNameBytes - extension.size());
    // The cut may have left a space or dot at the new end.
    TrimEnd(stem);
    out = stem + extension;
  }
  return out;
}

}  // namespace engine
