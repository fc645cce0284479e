// Facts about the device: language and country of the locale, the operating
// system's version, free space of a file system, the screen's size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct LocaleCodes {
  std::string language;  ///< lower case, "ko"
  std::string country;   ///< upper case, "KR"; may be empty
  friend bool operator==(const LocaleCodes&, const LocaleCodes&) = default;
};

/// Splits a POSIX locale name ("ko_KR.UTF-8", "sr_RS@latin", "pt-BR") into its codes.
/// "C", "POSIX", an empty name and names that are not a locale give "en", "US".
LocaleCodes ParseLocale(std::string_view name);

/// The locale of messages as the environment sets it: the first non-empty of
/// LC_ALL, LC_MESSAGES and LANG, parsed by ParseLocale.
LocaleCodes LocaleFromEnvironment();

/// "Linux 6.1.0" from uname's system name and release ("6.1.0-18-amd64"): the release
/// up to the first character that is not a digit or a dot.
std::string OsVersionText(std::string_view systemName, std::string_view release);
/// The leading version number of a release text ("6.1.0-18-amd64" -> "6.1.0").
std::string ReleaseNumber(std::string_view release);

class IDeviceInfo {
 public:
  virtual ~IDeviceInfo() = default;
  /// Two-letter language code, "ko".
  virtual std::string LanguageCode() const = 0;
  /// Two-letter country code, "KR"; may be empty.
  virtual std::string CountryCode() const = 0;
  /// Overrides the locale's language (--language); also sets
  /// Application::SetSystemLanguageCode so the whole engine agrees. Empty goes back
  /// to the locale.
  virtual void SetLanguageCode(std::string code) = 0;
  /// Overrides the locale's country (--country); also sets Application's.
  virtual void SetCountryCode(std::string code) = 0;
  /// The operating system and its version, "Linux 6.1.0".
  virtual std::string OsVersion() const = 0;
  /// The version number alone, as a phone reports "14": "6.1.0" for the
  /// kernel release "6.1.0-18-amd64"; "" when unknown.
  virtual std::string OsRelease() const = 0;
  /// The device's model name: a desktop's product name, else its processor
  /// architecture ("x86_64"); "" when unknown.
  virtual std::string DeviceModel() const = 0;
  /// Bytes an unprivileged program may still write on the file system holding
  /// `path`; nullopt when the path cannot be asked about.
  virtual std::optional<uint64_t> FreeBytes(const std::string& path) const = 0;
  /// The screen's diagonal in inches, when its dots per inch are known.
  virtual std::optional<double> ScreenInches() const = 0;
};

}  // namespace engine
