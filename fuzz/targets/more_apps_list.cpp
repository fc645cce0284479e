// The more-apps list from the content server: banners, icons and links,
// parsed for a language picked by the first byte; every kept record must
// name a plain cache file.
#include <nlohmann/json.hpp>

#include "app/util/moreapps/more_apps_button_manager.h"
#include "app/util/moreapps/more_apps_data_manager.h"
#include "engine/data/json_text.h"
#include "fuzz/support/fuzz_support.h"

using namespace Quorbel::Util::MoreApps;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kCodes[] = {"en", "ko", "ja", "zh-hans"};
  const std::string code = kCodes[data[0] % 4];
  nlohmann::json list;
  std::string problem;
  if (!engine::ParseJson(fuzz::Text(data + 1, size - 1), list, problem) || !list.is_object()) return 0;
  const engine::Color teal{0.1f, 0.8f, 0.76f, 1};
  for (const auto& [id, banner] : MoreAppsDataManager::ParseBannerData(list, code, teal)) {
    const std::string path = MoreAppsButtonManager::GetLocalFilePath("/cache", banner.url);
    // One plain name under the folder: no further folder, no "." or ".." (a name such as
    // "s..png" is a file like any other).
    const std::string name = path.rfind("/cache/", 0) == 0 ? path.substr(7) : std::string();
    fuzz::Check(!name.empty() && name.find('/') == std::string::npos && name[0] != '.', "a banner's cache file stays in its folder");
    fuzz::Check(!banner.stordId.empty() && !banner.urlScheme.empty() && banner.size != 0, "a kept banner has every field");
  }
  for (const auto& [id, icon] : MoreAppsDataManager::ParseIconData(list, code)) {
    const std::string name = MoreAppsDataManager::CacheFileName(icon.url);
    fuzz::Check(!name.empty() && name.find('/') == std::string::npos, "an icon's cache file is a plain name");
  }
  return 0;
}
