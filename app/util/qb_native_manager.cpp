#include "app/util/qb_native_manager.h"

#include "engine/platform/platform.h"

namespace Quorbel::Util {

std::string QBNativeManager::GetLanguageCodeFromNative() { return engine::Platform::Device().LanguageCode(); }

std::string QBNativeManager::GetCountryCodeFromNative() { return engine::Platform::Device().CountryCode(); }

std::string QBNativeManager::GetOsVersion() { return engine::Platform::Device().OsVersion(); }

bool QBNativeManager::DetectAppInstalled(const std::string& urlscheme) {
  return engine::Platform::Urls().CanOpen(urlscheme);
}

bool QBNativeManager::DetectAppInstalledAndOpen(const std::string& urlscheme) {
  // A phone tries to start the handler and learns from the failure that there
  // is none; an opener here hands the URL on without waiting, so ask first.
  if (!engine::Platform::Urls().CanOpen(urlscheme)) return false;
  return engine::Platform::Urls().Open(urlscheme);
}

}  // namespace Quorbel::Util
