/*
 * Loads the list of other apps and turns it into banner and icon records for one language. SetData
 * reads a small version record, follows its listdata address to the list itself and keeps the
 * parsed list. m_bannerData and m_iconData parse that list on first use and hold the result until
 * a new list arrives or RefreshData drops it. Pictures are fetched separately by
 * CheckAndUpdateFile, under the file name CacheFileName takes from the address.
 */
#include "app/util/moreapps/more_apps_data_manager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/util/patcher/qb_patcher_local_file_manager.h"
#include "app/util/patcher/qb_patcher_module.h"
#include "app/util/qb_language_manager.h"
#include "app/util/qb_setting_app_infomation.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/data/json_text.h"
#include "engine/net/reachability.h"
#include "engine/net/web_request.h"

namespace Quorbel::Util::MoreApps {
namespace fs = std::filesystem;
using json = nlohmann::json;

std::string MoreAppsDataManager::preScenePath;

namespace {

std::unique_ptr<MoreAppsDataManager>& Slot() {
  static std::unique_ptr<MoreAppsDataManager> manager;
  return manager;
}

const bool registered [[maybe_unused]] = engine::ClassState::Register([] { MoreAppsDataManager::Reset(); });

// An entry without "cond" applies to every language. One whose "cond" is malformed or lacks a
// "lang" string applies to none.
bool Applies(const json& entry, const std::string& code) {
  if (!entry.contains("cond")) return true;
  const json& cond = entry["cond"];
  return cond.is_object() && cond.contains("lang") && cond["lang"].is_string() &&
         cond["lang"].get_ref<const std::string&>() == code;
}

// Anything but a string under the key gives an empty string, as does a parent that is no object,
// so the parsers can read optional fields without checking first.
std::string StringOr(const json& object, const char* key) {
  if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return {};
  return object[key].get<std::string>();
}

// A missing or non-integer size gives 0, and the parsers drop records whose size is 0.
int64_t SizeOf(const json& object) {
  if (!object.is_object() || !object.contains("size")) return 0;
  const json& v = object["size"];
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_unsigned()) return static_cast<int64_t>(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX));
  return 0;
}

// Puts a record under its id: a later entry replaces the earlier one in its place.
template <class T>
T& Put(OrderedMap<T>& map, const std::string& id) {
  auto it = std::find_if(map.begin(), map.end(), [&](const auto& p) { return p.first == id; });
  if (it != map.end()) {
    // Cleared before reuse, so a field missing from the later entry does not keep the earlier
    // entry's value.
    it->second = T{};
    return it->second;
  }
  map.emplace_back(id, T{});
  return map.back().second;
}

// Records whose picture would be cached under a name that is no plain file
// name (a folder part, "..", odd characters) are dropped, so a list can never
// make the cache write outside its folder or over another file.
template <class T>
void DropUnsafeNames(OrderedMap<T>& map) {
  std::erase_if(map, [](const auto& p) {
    if (!MoreAppsDataManager::CacheFileName(p.second.url).empty()) return false;
    engine::Log::Warning("more apps: " + p.first + " skipped: its picture address names no plain file: " +
                         p.second.url);
    return true;
  });
}

// Returns null for empty text, malformed JSON and JSON that is not an object, each with a warning
// naming the text by `what`. Callers need only stop on null.
std::shared_ptr<const json> ParseObject(const std::string& text, const char* what) {
  if (text.empty()) {
    engine::Log::Warning(std::string("more apps: no ") + what);
    return nullptr;
  }
  json parsed;
  std::string problem;
  if (!engine::ParseJson(text, parsed, problem) || !parsed.is_object()) {
    engine::Log::Warning(std::string("more apps: the ") + what + " is not a JSON object" +
                         (problem.empty() ? "" : " (" + problem + ")"));
    return nullptr;
  }
  return std::make_shared<const json>(std::move(parsed));
}

}  // namespace

// Created on first use. Reset destroys the object, so a pointer or reference kept from an earlier
// call must not be used after it.
MoreAppsDataManager& MoreAppsDataManager::Instance() {
  if (!Slot()) Slot() = std::make_unique<MoreAppsDataManager>();
  return *Slot();
}

void MoreAppsDataManager::Reset() {
  Slot().reset();
  preScenePath.clear();
}

std::string MoreAppsDataManager::productionURL() { return QBSettingAppInfomation::GetMoreAppsUrl(); }

std::string MoreAppsDataManager::localFolderPath() {
  return (fs::path(engine::Application::persistentDataPath()) / kFolderName).string();
}

// These codes are compared with the "lang" values of the list. All three Chinese settings share
// "zh-hans", so a device set to traditional Chinese gets the entries marked "zh-hans"; a language
// not named here gets the English ones.
std::string MoreAppsDataManager::languageCode() const {
  switch (languageSetting) {
    case DeviceLanguage::Chinese:
    case DeviceLanguage::ChineseSimplified:
    case DeviceLanguage::ChineseTraditional: return "zh-hans";
    case DeviceLanguage::Japanese: return "ja";
    case DeviceLanguage::Korean: return "ko";
    default: return "en";
  }
}

bool MoreAppsDataManager::EnableInternet() {
  if (engine::GetReachability() != engine::Reachability::NotReachable) return true;
  engine::Log::Info("인터넷 상태가 양호하지 않습니다.");
  return false;
}

// Cuts the query and fragment, then keeps what follows the last slash: "icons/cat.png?v=2" gives
// "cat.png". An empty result means the address cannot be cached, as with one ending in a slash.
std::string MoreAppsDataManager::CacheFileName(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  // Refusing a leading dot rules out "." and ".." as well as hidden files.
  if (name.empty() || name.size() > 128 || name[0] == '.') return {};
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return {};
  return name;
}

// Accepts the names in the table, in any letter case, or "#" with 3, 4, 6 or 8 hex digits. Any
// other text gives nullopt, and the caller chooses the fallback.
std::optional<engine::Color> MoreAppsDataManager::ParseHtmlColor(const std::string& text) {
  static const std::pair<const char*, engine::Color> kNames[] = {
      {"white", {1, 1, 1, 1}}, {"black", {0, 0, 0, 1}}, {"red", {1, 0, 0, 1}},     {"green", {0, 0.5f, 0, 1}},
      {"blue", {0, 0, 1, 1}},  {"yellow", {1, 1, 0, 1}}, {"teal", {0, 0.5f, 0.5f, 1}}, {"orange", {1, 0.647f, 0, 1}},
  };
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [name, colour] : kNames)
    if (lower == name) return colour;
  if (lower.size() < 2 || lower[0] != '#') return std::nullopt;
  std::string hex = lower.substr(1);
  for (char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  // The short form doubles each digit: "#f80" becomes "ff8800", which is red 1, green 136/255 or
  // about 0.53, and blue 0. A fourth digit is doubled the same way into the alpha.
  if (hex.size() == 3 || hex.size() == 4) {
    std::string wide;
    for (char c : hex) wide += std::string(2, c);
    hex = wide;
  }
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  // std::stoi cannot throw here, since every character was checked to be a hex digit and the
  // length to be 6 or 8.
  auto byte = [&](size_t i) { return static_cast<float>(std::stoi(hex.substr(i, 2), nullptr, 16)) / 255.0f; };
  return engine::Color{byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) : 1.0f};
}

// Works in two passes: "banners" creates the records with their picture data, then "linkinfo" adds
// the scheme and store id to the record with the same id. The order matters, because the second
// pass only fills in records that already exist.
OrderedMap<QBBannerData> MoreAppsDataManager::ParseBannerData(const json& booklist, const std::string& code,
                                                              engine::Color defaultColor) {
  OrderedMap<QBBannerData> map;
  if (booklist.contains("banners") && booklist["banners"].is_array()) {
    for (const json& entry : booklist["banners"]) {
      if (!entry.is_object() || !Applies(entry, code) || StringOr(entry, "id").empty()) continue;
      QBBannerData& record = Put(map, StringOr(entry, "id"));
      // An entry without a picture gets an empty object, so its address, checksum and size come
      // out empty or 0 and the filter below removes it.
      const json image = entry.contains("img_banner") ? entry["img_banner"] : json::object();
      record.url = StringOr(image, "url");
      record.checksum = StringOr(image, "checksum");
      // A missing or unreadable colour falls back to the default, so it never costs a banner its
      // place.
      record.color = ParseHtmlColor(StringOr(image, "color")).value_or(defaultColor);
      record.size = SizeOf(image);
    }
  }
  if (booklist.contains("linkinfo") && booklist["linkinfo"].is_array()) {
    for (const json& entry : booklist["linkinfo"]) {
      if (!entry.is_object() || !Applies(entry, code)) continue;
      const std::string id = StringOr(entry, "id");
      auto it = std::find_if(map.begin(), map.end(), [&](const auto& p) { return p.first == id; });
      // Link data for an id with no banner in this language is ignored.
      if (it == map.end()) continue;
      if (entry.contains("urlscheme") && entry["urlscheme"].is_string()) it->second.urlScheme = entry["urlscheme"];
      if (entry.contains("store_id") && entry["store_id"].is_string()) it->second.stordId = entry["store_id"];
    }
  }
  // A banner needs its address, checksum, store id, scheme and size. One that got no link data in
  // the second pass is therefore dropped here.
  std::erase_if(map, [](const auto& p) {
    const QBBannerData& b = p.second;
    return b.url.empty() || b.checksum.empty() || b.stordId.empty() || b.urlScheme.empty() || b.size == 0;
  });
  // Runs after the filter above, so its warnings concern only records that are otherwise complete.
  DropUnsafeNames(map);
  return map;
}

// Same scheme as the banners but in a single pass: icons carry no link data, so only address,
// checksum and size are required.
OrderedMap<QBIconData> MoreAppsDataManager::ParseIconData(const json& booklist, const std::string& code) {
  OrderedMap<QBIconData> map;
  if (booklist.contains("icons") && booklist["icons"].is_array()) {
    for (const json& entry : booklist["icons"]) {
      if (!entry.is_object() || !Applies(entry, code) || StringOr(entry, "id").empty()) continue;
      QBIconData& record = Put(map, StringOr(entry, "id"));
      const json image = entry.contains("img_icon") ? entry["img_icon"] : json::object();
      record.url = StringOr(image, "url");
      record.checksum = StringOr(image, "checksum");
      record.size = SizeOf(image);
    }
  }
  std::erase_if(map, [](const auto& p) { return p.second.url.empty() || p.second.checksum.empty() || p.second.size == 0; });
  DropUnsafeNames(map);
  return map;
}

const OrderedMap<QBBannerData>& MoreAppsDataManager::m_bannerData() {
  if (!_bannerData) {
    // Before a list is loaded a shared empty map is returned and _bannerData stays unset, so the
    // first call after a successful SetData parses the real list.
    if (!m_booklist) {
      static const OrderedMap<QBBannerData> none;
      return none;
    }
    _bannerData = ParseBannerData(*m_booklist, languageCode(), bannerDefaltColor);
  }
  return *_bannerData;
}

// Parsed on first use and kept, like the banners. The returned reference must not be held across a
// SetData or RefreshData, which drop the parsed map.
const OrderedMap<QBIconData>& MoreAppsDataManager::m_iconData() {
  if (!_iconData) {
    if (!m_booklist) {
      static const OrderedMap<QBIconData> none;
      return none;
    }
    _iconData = ParseIconData(*m_booklist, languageCode());
  }
  return *_iconData;
}

// Unknown stands for the system's language. Each failed step returns early and leaves the list
// loaded before, if there was one, in place.
engine::Routine MoreAppsDataManager::SetData(DeviceLanguage language) {
  if (language == DeviceLanguage::Unknown) language = DeviceLanguageFromCode(engine::Application::systemLanguageCode());
  languageSetting = language;
  // The error code overload keeps a failure to create the folder from throwing; the result is not
  // examined.
  std::error_code ec;
  fs::create_directories(localFolderPath(), ec);

  // The cache files live in this folder of their own: an absolute file path
  // puts the patch's file manager there instead of in the patch's folder.
  const bool online = Patcher::QBPatcherModule::IsEnableInternet();
  Patcher::QBPatcherLocalFileManager version(productionURL(), (fs::path(localFolderPath()) / versionDataFile).string());
  // Online the local file is brought up to date first; offline the copy from an earlier run is
  // read. The list below is handled the same way, so a device that loaded both once can still show
  // them without a connection.
  if (online) co_await version.RunLocalFileUpdate();
  else version.ReadLocalFile();
  auto record = ParseObject(version.GetLocalFileText(), "more-apps version record");
  if (!record) co_return;
  std::string listUrl;
  if (record->contains("listdata") && (*record)["listdata"].is_object())
    listUrl = StringOr((*record)["listdata"], "url");
  if (listUrl.empty()) {
    engine::Log::Warning("more apps: the version record has no listdata url");
    co_return;
  }
  Patcher::QBPatcherLocalFileManager list(listUrl, (fs::path(localFolderPath()) / listDataFile).string());
  if (online) co_await list.RunLocalFileUpdate();
  else list.ReadLocalFile();
  auto parsed = ParseObject(list.GetLocalFileText(), "more-apps list");
  if (!parsed) co_return;
  m_booklist = std::move(parsed);
  // Both maps were parsed from the previous list, so they go with it and are rebuilt on the next
  // access.
  _bannerData.reset();
  _iconData.reset();
}

// Unlike a plain SetData, this drops the old list before loading, so a failed load leaves no data
// at all.
engine::Routine MoreAppsDataManager::RefreshData(DeviceLanguage language) {
  m_booklist.reset();
  _bannerData.reset();
  _iconData.reset();
  co_await SetData(language);
}

// The arguments are taken by value because the routine waits for the download and its frame must
// own them until then. Each way to the end reports through the callback once, if one was given.
engine::Routine MoreAppsDataManager::CheckAndUpdateFile(QBFileData data, std::string folder,
                                                         std::function<void(bool)> callback) {
  const std::string name = CacheFileName(data.url);
  if (name.empty()) {
    if (callback) callback(false);
    co_return;
  }
  const fs::path local = fs::path(folder) / name;
  std::error_code ec;
  // A file already on disk is accepted when its size equals the one in the list: with a listed
  // size of 5000, a file of 4999 bytes is fetched again. This test comes before the connection
  // check, so cached pictures are also usable offline.
  if (fs::is_regular_file(local, ec) && static_cast<int64_t>(fs::file_size(local, ec)) == data.size && !ec) {
    if (callback) callback(true);
    co_return;
  }
  if (!EnableInternet()) {
    if (callback) callback(false);
    co_return;
  }
  auto request = engine::WebRequest::GetToFile(data.url, local.string());
  request->SetTimeout(60.0);
  request->Send();
  // The lambda holds its own copy of the request handle for the polling done by Until.
  auto finished = [request] { return request->isDone(); };
  co_await engine::Until(finished);
  const bool ok = request->result() == engine::WebRequest::Result::Success;
  if (!ok) engine::Log::Warning("more apps: " + data.url + ": " + request->error());
  if (callback) callback(ok);
}

}  // namespace Quorbel::Util::MoreApps
