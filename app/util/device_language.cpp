/*
 * Maps locale codes to values of the language table and values back to names. A code loses its
 * encoding and modifier, is lower-cased and split into subtags, and its first subtag then decides.
 * Chinese is settled by the later subtags, the rest by the folder table and then by the aliases,
 * with English as the fallback.
 */
#include "app/util/device_language.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/core/application.h"

namespace Quorbel::Util {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char can hold.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// ISO 639-1 codes that devices report but that are not folder codes of the table.
struct Alias {
  std::string_view code;
  DeviceLanguage language;
};
constexpr Alias kAliases[] = {
    {"ro", DeviceLanguage::Romanian},      {"nb", DeviceLanguage::Norwegian},
    {"nn", DeviceLanguage::Norwegian},     {"iw", DeviceLanguage::Hebrew},
    {"in", DeviceLanguage::Indonesian},    {"sh", DeviceLanguage::SerboCroatian},
    {"sr", DeviceLanguage::SerboCroatian}, {"hr", DeviceLanguage::SerboCroatian},
    {"bs", DeviceLanguage::SerboCroatian},
};

DeviceLanguage ChineseFromSubtags(const std::vector<std::string>& subtags) {
  // The first deciding subtag wins, so "zh-Hant-CN" is traditional although "cn" alone means
  // simplified.
  for (const std::string& tag : subtags) {
    if (tag == "hans" || tag == "cn" || tag == "sg") return DeviceLanguage::ChineseSimplified;
    if (tag == "hant" || tag == "tw" || tag == "hk" || tag == "mo") return DeviceLanguage::ChineseTraditional;
  }
  return DeviceLanguage::Chinese;
}

}  // namespace

const DeviceLanguageEntry* FindDeviceLanguage(DeviceLanguage language) {
  int n = static_cast<int>(language);
  if (n < 0 || n >= static_cast<int>(kDeviceLanguages.size())) return nullptr;
  // The value doubles as the index, so the table must stay in the order of the enum.
  return &kDeviceLanguages[static_cast<size_t>(n)];
}

std::string DeviceLanguageName(DeviceLanguage language) {
  if (const DeviceLanguageEntry* entry = FindDeviceLanguage(language)) return std::string(entry->name);
  return std::to_string(static_cast<int>(language));
}

DeviceLanguage DeviceLanguageFromCode(std::string_view localeCode) {
  // "zh_TW.UTF-8@stroke": the encoding and modifier say nothing about the language.
  std::string code = Lower(localeCode.substr(0, localeCode.find_first_of(".@")));
  std::vector<std::string> parts;
  size_t start = 0;
  // With <= an empty code still yields one empty part, which keeps parts.front() valid.
  while (start <= code.size()) {
    size_t end = code.find_first_of("-_", start);
    if (end == std::string::npos) end = code.size();
    parts.push_back(code.substr(start, end - start));
    start = end + 1;
  }
  const std::string& primary = parts.front();
  // Must come before the table search, where an empty code would match Unknown.
  if (primary.empty()) return DeviceLanguage::English;
  if (primary == "zh") return ChineseFromSubtags({parts.begin() + 1, parts.end()});
  for (const DeviceLanguageEntry& entry : kDeviceLanguages)
    if (entry.code == primary) return entry.language;
  for (const Alias& alias : kAliases)
    if (alias.code == primary) return alias.language;
  return DeviceLanguage::English;
}

DeviceLanguage SystemDeviceLanguage() { return DeviceLanguageFromCode(engine::Application::systemLanguageCode()); }

}  // namespace Quorbel::Util
