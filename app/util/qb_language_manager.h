// The content language: the language in which spoken lines, title pictures
// and videos are played. Chosen once from the device language, stored under
// "contentsLanguage", changeable by the parents; and the folder code of a
// language (the table beside DeviceLanguage).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "app/util/device_language.h"

namespace Quorbel::Util {

class QBLanguageManager {
 public:
  /// The content language when the device's language has no content.
  static constexpr DeviceLanguage defaltLanguage = DeviceLanguage::English;
  /// The languages the content exists in.
  static constexpr std::array<DeviceLanguage, 9> usableLanguages{
      DeviceLanguage::Korean,   DeviceLanguage::English,  DeviceLanguage::Chinese,
      DeviceLanguage::ChineseSimplified, DeviceLanguage::ChineseTraditional,
      DeviceLanguage::Japanese, DeviceLanguage::Spanish,  DeviceLanguage::Portuguese,
      DeviceLanguage::Russian};

  /// The choice made through SetContentsLanguage in this run, else the stored
  /// "contentsLanguage", else (first read) the device language if usable (any
  /// Chinese as Chinese, 6) or English, which is then stored. So the first read
  /// fixes it; later changes of the device language do not move it.
  static DeviceLanguage ContentsLanguage();
  /// Stores a usable language (any Chinese as 6) and writes the preferences at
  /// once; any other is refused with an error line and changes nothing.
  static void SetContentsLanguage(DeviceLanguage language);

  /// The language's folder code; Unknown (42) is the device language's code,
  /// a number outside the table "en".
  static std::string GetLanguageCode(DeviceLanguage language);
  static bool IsUsableLanguage(DeviceLanguage language);

 private:
  static std::optional<DeviceLanguage> contentslLanguage;
  static const bool registered;
};

}  // namespace Quorbel::Util
