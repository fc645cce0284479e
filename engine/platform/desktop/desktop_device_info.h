// Device facts on a desktop: language and country from the locale of the
// environment (overridable by the command line), the kernel's name and
// release from uname, the model from the firmware's product name
// (/sys/class/dmi/id/product_name), free space from statvfs, the screen's
// size from its dpi.
#pragma once

#include <string>

#include "engine/platform/device_info.h"

namespace engine {

class DesktopDeviceInfo : public IDeviceInfo {
 public:
  /// Reads the locale from the environment now.
  DesktopDeviceInfo();
  explicit DesktopDeviceInfo(LocaleCodes locale);

  std::string LanguageCode() const override { return language_.empty() ? locale_.language : language_; }
  std::string CountryCode() const override { return country_.empty() ? locale_.country : country_; }
  void SetLanguageCode(std::string code) override;
  void SetCountryCode(std::string code) override;
  std::string OsVersion() const override;
  std::string OsRelease() const override;
  std::string DeviceModel() const override;
  std::optional<uint64_t> FreeBytes(const std::string& path) const override;
  std::optional<double> ScreenInches() const override;

 private:
  LocaleCodes locale_;
  std::string language_, country_;  // overrides
};

}  // namespace engine
