// The maker's other apps, as the content server lists them: a version record
// pointing to a list of banners, icons and store links, each optionally for
// one language. Both texts are cached in "hearthmoreapps_data" (apart from the
// patch's own folder) and read from there when offline; pictures are cached
// there by file name and kept while their length matches the list's.
//
//   co_await MoreAppsDataManager::Instance().SetData(DeviceLanguage::Unknown);
//   for (const auto& [id, banner] : MoreAppsDataManager::Instance().m_bannerData()) ...
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/util/device_language.h"
#include "app/util/moreapps/qb_file_data.h"
#include "engine/core/routine.h"

namespace Quorbel::Util::MoreApps {

/// Records by app id, in the order ids first appear in the list; a later
/// entry of the same id replaces the record in the first one's place.
template <class T>
using OrderedMap = std::vector<std::pair<std::string, T>>;

class MoreAppsDataManager {
 public:
  static constexpr const char* versionDataFile = "version_data.json";
  static constexpr const char* listDataFile = "list_data.json";
  static constexpr const char* kFolderName = "hearthmoreapps_data";

  static MoreAppsDataManager& Instance();

  /// About (29, 203, 194): the banner colour when the list gives none or an unreadable one.
  const engine::Color bannerDefaltColor{0.1137255f, 0.7960784f, 0.760784f, 1.0f};

  /// Fetches (online) or reads (offline) the version record and the list and
  /// parses the list; Unknown means the device's language. A missing or
  /// unreadable text ends it with the list still unset.
  engine::Routine SetData(DeviceLanguage language);
  /// Drops the list and the maps, then SetData.
  engine::Routine RefreshData(DeviceLanguage language);

  bool IsLoaded() const { return m_booklist != nullptr; }
  /// The banners; built from the list on first read. Empty without a list.
  const OrderedMap<QBBannerData>& m_bannerData();
  const OrderedMap<QBIconData>& m_iconData();
  void SetBannerData(OrderedMap<QBBannerData> data) { _bannerData = std::move(data); }
  void SetIconData(OrderedMap<QBIconData> data) { _iconData = std::move(data); }

  /// "zh-hans" for any Chinese, "ja", "ko", else "en".
  std::string languageCode() const;
  DeviceLanguage languageSetting = DeviceLanguage::Unknown;

  /// The list's records for a language, only those with every field.
  static OrderedMap<QBBannerData> ParseBannerData(const nlohmann::json& booklist, const std::string& code,
                                                  engine::Color defaultColor);
  static OrderedMap<QBIconData> ParseIconData(const nlohmann::json& booklist, const std::string& code);
  /// "#RRGGBB", "#RRGGBBAA", "#RGB", "#RGBA" and a few colour names; nullopt otherwise.
  static std::optional<engine::Color> ParseHtmlColor(const std::string& text);

  /// The version record's address for this build's store.
  static std::string productionURL();
  /// The persistent data folder joined with "hearthmoreapps_data".
  static std::string localFolderPath();
  /// True when the platform reports any network; otherwise logged and false.
  static bool EnableInternet();
  /// Makes sure the picture is cached, then calls back whether it is usable.
  static engine::Routine CheckAndUpdateFile(QBFileData data, std::string localFolderPath,
                                            std::function<void(bool)> callback);
  /// The cache file name of a picture address: its last path segment without
  /// query or fragment, when that is a plain, safe file name; "" otherwise.
  static std::string CacheFileName(const std::string& url);

  /// The scene from which the more-apps scene was last opened.
  static std::string preScenePath;

  /// Back to a new manager (class-wide reset).
  static void Reset();

 private:
  std::shared_ptr<const nlohmann::json> m_booklist;
  std::optional<OrderedMap<QBBannerData>> _bannerData;
  std::optional<OrderedMap<QBIconData>> _iconData;
};

}  // namespace Quorbel::Util::MoreApps
