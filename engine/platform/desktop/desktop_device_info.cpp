/*
 * Answers questions about the machine by asking the system at each call, except for the locale,
 * which is fixed at construction. Language and country overrides are kept apart from that locale,
 * and setting one also passes the resulting code on to the application.
 */
#include "engine/platform/desktop/desktop_device_info.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <cctype>
#include <cmath>
#include <fstream>

#include "engine/core/application.h"
#include "engine/core/screen.h"

namespace engine {

DesktopDeviceInfo::DesktopDeviceInfo() : locale_(LocaleFromEnvironment()) {}
DesktopDeviceInfo::DesktopDeviceInfo(LocaleCodes locale) : locale_(std::move(locale)) {}

void DesktopDeviceInfo::SetLanguageCode(std::string code) {
  language_ = std::move(code);
  // The getter is passed on rather than the raw override, so an empty code clears the override and
  // the application gets the locale's language back.
  Application::SetSystemLanguageCode(LanguageCode());
}

void DesktopDeviceInfo::SetCountryCode(std::string code) {
  country_ = std::move(code);
  Application::SetSystemCountryCode(CountryCode());
}

std::string DesktopDeviceInfo::OsVersion() const {
  utsname name{};
  // A failed uname gives the word "unknown" here, but an empty string for the release.
  if (::uname(&name) != 0) return "unknown";
  return OsVersionText(name.sysname, name.release);
}

std::string DesktopDeviceInfo::OsRelease() const {
  utsname name{};
  if (::uname(&name) != 0) return "";
  return ReleaseNumber(name.release);
}

std::string DesktopDeviceInfo::DeviceModel() const {
  std::ifstream in("/sys/class/dmi/id/product_name");
  std::string model;
  if (in) std::getline(in, model);
  // isspace is defined only for EOF and unsigned char values, hence the casts.
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!model.empty() && space(static_cast<unsigned char>(model.back()))) model.pop_back();
  while (!model.empty() && space(static_cast<unsigned char>(model.front()))) model.erase(model.begin());
  // A product name that is missing or blank falls through to the machine architecture from uname.
  if (!model.empty()) return model;
  utsname name{};
  return ::uname(&name) == 0 ? std::string(name.machine) : "";
}

std::optional<uint64_t> DesktopDeviceInfo::FreeBytes(const std::string& path) const {
  struct statvfs fs {};
  if (path.empty() || ::statvfs(path.c_str(), &fs) != 0) return std::nullopt;
  // Blocks free to unprivileged programs (what the app may still write), in fragment-size units.
  return static_cast<uint64_t>(fs.f_bavail) * static_cast<uint64_t>(fs.f_frsize);
}

std::optional<double> DesktopDeviceInfo::ScreenInches() const {
  float dpi = Screen::dpi();
  // Written as a negation so that a NaN dpi is refused along with zero and negative ones.
  if (!(dpi > 0)) return std::nullopt;
  // The diagonal in pixels over the dpi: 1920 by 1080 at 96 dpi is about 2203 / 96, or 22.9
  // inches.
  return std::hypot(static_cast<double>(Screen::width()), static_cast<double>(Screen::height())) / dpi;
}

}  // namespace engine
