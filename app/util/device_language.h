// The numbering of languages that the device reports and that the stored
// content language uses, with the two-letter code of each language's resource
// folder ("res-" + code), and the way from the device's locale code to a value.
// Depends on engine/core/application.h only (the device's language code).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace Quorbel::Util {

/// Stored as an int in preferences, so the numbers never change.
enum class DeviceLanguage : int {
  Afrikaans = 0,
  Arabic = 1,
  Basque = 2,
  Belarusian = 3,
  Bulgarian = 4,
  Catalan = 5,
  Chinese = 6,
  Czech = 7,
  Danish = 8,
  Dutch = 9,
  English = 10,
  Estonian = 11,
  Faroese = 12,
  Finnish = 13,
  French = 14,
  German = 15,
  Greek = 16,
  Hebrew = 17,
  Hungarian = 18,
  Icelandic = 19,
  Indonesian = 20,
  Italian = 21,
  Japanese = 22,
  Korean = 23,
  Latvian = 24,
  Lithuanian = 25,
  Norwegian = 26,
  Polish = 27,
  Portuguese = 28,
  Romanian = 29,
  Russian = 30,
  SerboCroatian = 31,
  Slovak = 32,
  Slovenian = 33,
  Spanish = 34,
  Swedish = 35,
  Thai = 36,
  Turkish = 37,
  Ukrainian = 38,
  Vietnamese = 39,
  ChineseSimplified = 40,
  ChineseTraditional = 41,
  Unknown = 42,  // the device reported none
};

struct DeviceLanguageEntry {
  DeviceLanguage language;
  std::string_view name;  // the value's name, as log lines show it
  std::string_view code;  // folder code; empty for Unknown, which stands for the device's own language
};

/// Every value, in order. Romanian's folder is "rm" (not "ro"), Serbo-Croatian
/// shares "en", and the three Chinese values share "zh".
inline constexpr std::array<DeviceLanguageEntry, 43> kDeviceLanguages{{
    {DeviceLanguage::Afrikaans, "Afrikaans", "af"},
    {DeviceLanguage::Arabic, "Arabic", "ar"},
    {DeviceLanguage::Basque, "Basque", "eu"},
    {DeviceLanguage::Belarusian, "Belarusian", "be"},
    {DeviceLanguage::Bulgarian, "Bulgarian", "bg"},
    {DeviceLanguage::Catalan, "Catalan", "ca"},
    {DeviceLanguage::Chinese, "Chinese", "zh"},
    {DeviceLanguage::Czech, "Czech", "cs"},
    {DeviceLanguage::Danish, "Danish", "da"},
    {DeviceLanguage::Dutch, "Dutch", "nl"},
    {DeviceLanguage::English, "English", "en"},
    {DeviceLanguage::Estonian, "Estonian", "et"},
    {DeviceLanguage::Faroese, "Faroese", "fo"},
    {DeviceLanguage::Finnish, "Finnish", "fi"},
    {DeviceLanguage::French, "French", "fr"},
    {DeviceLanguage::German, "German", "de"},
    {DeviceLanguage::Greek, "Greek", "el"},
    {DeviceLanguage::Hebrew, "Hebrew", "he"},
    {DeviceLanguage::Hungarian, "Hungarian", "hu"},
    {DeviceLanguage::Icelandic, "Icelandic", "is"},
    {DeviceLanguage::Indonesian, "Indonesian", "id"},
    {DeviceLanguage::Italian, "Italian", "it"},
    {DeviceLanguage::Japanese, "Japanese", "ja"},
    {DeviceLanguage::Korean, "Korean", "ko"},
    {DeviceLanguage::Latvian, "Latvian", "lv"},
    {DeviceLanguage::Lithuanian, "Lithuanian", "lt"},
    {DeviceLanguage::Norwegian, "Norwegian", "no"},
    {DeviceLanguage::Polish, "Polish", "pl"},
    {DeviceLanguage::Portuguese, "Portuguese", "pt"},
    {DeviceLanguage::Romanian, "Romanian", "rm"},
    {DeviceLanguage::Russian, "Russian", "ru"},
    {DeviceLanguage::SerboCroatian, "SerboCroatian", "en"},
    {DeviceLanguage::Slovak, "Slovak", "sk"},
    {DeviceLanguage::Slovenian, "Slovenian", "sl"},
    {DeviceLanguage::Spanish, "Spanish", "es"},
    {DeviceLanguage::Swedish, "Swedish", "sv"},
    {DeviceLanguage::Thai, "Thai", "th"},
    {DeviceLanguage::Turkish, "Turkish", "tr"},
    {DeviceLanguage::Ukrainian, "Ukrainian", "uk"},
    {DeviceLanguage::Vietnamese, "Vietnamese", "vi"},
    {DeviceLanguage::ChineseSimplified, "ChineseSimplified", "zh"},
    {DeviceLanguage::ChineseTraditional, "ChineseTraditional", "zh"},
    {DeviceLanguage::Unknown, "Unknown", ""},
}};

/// The table entry of a value; nullptr for a number outside 0..42 (a stored
/// int can hold anything).
const DeviceLanguageEntry* FindDeviceLanguage(DeviceLanguage language);

/// The value's name ("French"); the number itself for a value outside the table.
std::string DeviceLanguageName(DeviceLanguage language);

/// The value a locale's language code stands for: "ko", "KO", "ko-KR",
/// "ko_KR.UTF-8" all give Korean. Besides each folder code of the table (the
/// first value wins where values share one: "en" is English, "zh" Chinese) it
/// knows the ISO codes that differ from the folders ("ro", "nb", "nn", "iw",
/// "in", "sh", "sr", "hr", "bs") and the Chinese scripts and regions
/// ("zh-Hans", "zh-CN", "zh-SG" simplified; "zh-Hant", "zh-TW", "zh-HK",
/// "zh-MO" traditional). Anything else, the empty code included, is English.
DeviceLanguage DeviceLanguageFromCode(std::string_view localeCode);

/// The device's language: engine::Application::systemLanguageCode() through
/// DeviceLanguageFromCode. Never Unknown.
DeviceLanguage SystemDeviceLanguage();

}  // namespace Quorbel::Util
