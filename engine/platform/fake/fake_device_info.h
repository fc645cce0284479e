// Device facts of tests: plain values the test sets ("en", "US", "Linux 6.1.0",
// plenty of free space by default).
#pragma once

#include "engine/core/application.h"
#include "engine/platform/device_info.h"

namespace engine {

// Answers from public fields that a test can change at any time. Writing a field changes just this
// object, while the two setters also pass the code on to Application.
class FakeDeviceInfo : public IDeviceInfo {
 public:
  std::string LanguageCode() const override { return language; }
  std::string CountryCode() const override { return country; }
  void SetLanguageCode(std::string code) override {
    // An empty code is stored and passed on like another; no locale is looked up.
    language = std::move(code);
    Application::SetSystemLanguageCode(language);
  }
  void SetCountryCode(std::string code) override {
    country = std::move(code);
    Application::SetSystemCountryCode(country);
  }
  std::string OsVersion() const override { return osVersion; }
  std::string OsRelease() const override { return osRelease; }
  std::string DeviceModel() const override { return deviceModel; }
  std::optional<uint64_t> FreeBytes(const std::string&) const override { return freeBytes; }
  std::optional<double> ScreenInches() const override { return screenInches; }

  std::string language = "en";
  std::string country = "US";
  std::string osVersion = "Linux 6.1.0";
  std::string osRelease = "6.1.0";
  std::string deviceModel = "Test Tablet";
  // 64 GiB. The first factor is 64 bits wide because the product, 2^36, does not fit in 32.
  std::optional<uint64_t> freeBytes = uint64_t{64} * 1024 * 1024 * 1024;
  std::optional<double> screenInches = 10.1;
};

}  // namespace engine
