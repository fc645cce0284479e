/*
 * Turns locale names and system release texts into the short codes and version numbers the engine
 * reports. The functions keep no state: LocaleFromEnvironment picks a variable and leaves the
 * parsing to ParseLocale, and OsVersionText builds on ReleaseNumber.
 */
#include "engine/platform/device_info.h"

#include <cctype>
#include <cstdlib>

namespace engine {
namespace {
// The cast matters: std::isalpha is undefined for a negative char, which a non-ASCII byte can be.
// An empty text passes, so ParseLocale checks lengths as well.
bool AllLetters(std::string_view s) {
  for (char c : s)
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  return true;
}
bool AllDigits(std::string_view s) {
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}
}  // namespace

LocaleCodes ParseLocale(std::string_view name) {
  const LocaleCodes fallback{"en", "US"};
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
  // language[_territory][.codeset][@modifier]
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return fallback;
  size_t sep = name.find_first_of("_-");
  std::string_view language = name.substr(0, sep);
  // In "zh_Hant_TW" the rest is "Hant_TW", which fits neither form below, so the country stays
  // empty.
  std::string_view country = sep == std::string_view::npos ? std::string_view{} : name.substr(sep + 1);
  // A language that does not fit rejects the whole name, country included.
  if (language.size() < 2 || language.size() > 3 || !AllLetters(language)) return fallback;
  LocaleCodes out;
  for (char c : language) out.language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "ll_CC" or the UN M.49 region number ("es_419"); a script subtag or anything else is no country.
  if ((country.size() == 2 && AllLetters(country)) || (country.size() == 3 && AllDigits(country)))
    for (char c : country) out.country += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

LocaleCodes LocaleFromEnvironment() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    // A variable set to "C" still counts and ends the search with "en", "US"; an empty one is
    // passed over.
    if (value && *value) return ParseLocale(value);
  }
  return ParseLocale("");
}

std::string ReleaseNumber(std::string_view release) {
  size_t end = 0;
  while (end < release.size() && (std::isdigit(static_cast<unsigned char>(release[end])) || release[end] == '.')) ++end;
  // "6.1.-rc" is read as far as "6.1." and then loses the dot at its end.
  std::string_view version = release.substr(0, end);
  while (!version.empty() && version.back() == '.') version.remove_suffix(1);
  return std::string(version);
}

std::string OsVersionText(std::string_view systemName, std::string_view release) {
  const std::string version = ReleaseNumber(release);
  std::string out(systemName.empty() ? "unknown" : systemName);
  if (!version.empty()) out += " " + version;
  return out;
}

}  // namespace engine
