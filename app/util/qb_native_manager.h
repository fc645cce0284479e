// Facts about the device and whether another app is there: the locale's
// language and country, the operating system's version, and whether some
// installed program handles a URL. Static operations only; on a desktop they
// ask the platform services (engine/platform), which start no shell.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace Quorbel::Util {

class QBNativeManager : public engine::Component {
 public:
  const char* TypeName() const override { return "QBNativeManager"; }

  /// The locale's language code, "ko" (--language overrides it).
  static std::string GetLanguageCodeFromNative();
  /// The locale's country code, "KR"; may be empty (--country overrides it).
  static std::string GetCountryCodeFromNative();
  /// The operating system and its version, "Linux 6.1.0".
  static std::string GetOsVersion();
  /// Whether some installed program handles the URL's scheme.
  static bool DetectAppInstalled(const std::string& urlscheme);
  /// Opens the URL in the program that handles it; false when none does or
  /// the URL may not be handed over (the platform's URL rules).
  static bool DetectAppInstalledAndOpen(const std::string& urlscheme);
};

}  // namespace Quorbel::Util
