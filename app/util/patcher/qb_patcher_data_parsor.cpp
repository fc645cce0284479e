/*
 * Turns two server texts into the shared QBPatchDataContainer, in a fixed order. The version
 * record is checked as a whole and stored, then the update check reads the stored app_info, and
 * then the content list is fetched from the stored address and parsed. Since the checks come
 * before the storing, the update check reads its required members without testing them again. A
 * failure logs a line and ends its own step, so an update check that gives up does not keep the
 * content list from being read.
 */
#include "app/util/patcher/qb_patcher_data_parsor.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/util/android_platform.h"
#include "app/util/patcher/qb_patch_data_container.h"
#include "app/util/patcher/qb_patcher_local_file_manager.h"
#include "app/util/patcher/qb_patcher_module.h"
#include "app/util/qb_application.h"
#include "app/util/qb_native_popup_controller.h"
#include "app/util/qb_setting_app_infomation.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/data/json_text.h"
#include "engine/platform/platform.h"

namespace Quorbel::Util::Patcher {
namespace {

using Json = nlohmann::json;
using C = QBPatchDataContainer;

// Only logs; the caller must still leave its routine or keep the old data itself.
void Fail(const std::string& what) { engine::Log::Error("[Exception] " + what); }

// The casts matter: std::isspace is undefined for negative values, which bytes above 127 become
// where char is signed.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// from_chars stops at the first character that is not part of the number, so `at != end` is what
// turns down trailing text: " 10 " gives 10, while "10a", "" and a number too large for int give
// none.
std::optional<int> WholeNumber(std::string_view text) {
  text = Trim(text);
  int value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

// Why a member is unusable ("" when it is there with the right kind).
std::string Missing(const Json& object, const char* name, Json::value_t kind, const char* kindName) {
  auto it = object.find(name);
  if (it == object.end()) return std::string("no \"") + name + "\"";
  // The JSON library keeps a parsed non-negative number as number_unsigned, so comparing type()
  // with number_integer would turn down a plain 7. is_number_integer() accepts both kinds.
  const bool integerWanted = kind == Json::value_t::number_integer;
  const bool ok = integerWanted ? it->is_number_integer() : it->type() == kind;
  if (!ok) return std::string("\"") + name + "\" is not " + kindName;
  return "";
}

// The first problem of the version record, "" when it can be read.
std::string CheckVersionRecord(const Json& record) {
  if (!record.is_object()) return "the version record is not a JSON object";
  struct Member {
    const char* name;
    Json::value_t kind;
    const char* kindName;
  };
  static constexpr Member kMembers[] = {{"app_info", Json::value_t::object, "an object"},
                                        {"listdata", Json::value_t::object, "an object"},
                                        {"event", Json::value_t::array, "an array"},
                                        {"notice", Json::value_t::string, "a string"},
                                        {"version", Json::value_t::number_integer, "a whole number"}};
  for (const Member& m : kMembers)
    if (std::string why = Missing(record, m.name, m.kind, m.kindName); !why.empty()) return "version record: " + why;
  // The kind check above lets through integers wider than int. Ruling them out here is what allows
  // the parsing routine to dereference the same conversion without a test.
  if (!engine::JsonNumber<int>(record["version"])) return "version record: \"version\" is out of range";
  const Json& appInfo = record["app_info"];
  if (std::string why = Missing(appInfo, "version", Json::value_t::string, "a string"); !why.empty())
    return "version record: app_info: " + why;
  if (std::string why = Missing(appInfo, "force_update", Json::value_t::number_integer, "a whole number"); !why.empty())
    return "version record: app_info: " + why;
  // Unlike the other members, this notice may be missing or null; ParsingAppInfo then uses an
  // empty text.
  if (appInfo.contains("notice") && !appInfo["notice"].is_string() && !appInfo["notice"].is_null())
    return "version record: app_info: \"notice\" is not a string";
  for (const Json& event : record["event"])
    if (!event.is_object()) return "version record: an \"event\" element is not an object";
  return "";
}

// One "album_list" element as a file record; the first problem in `why`.
std::optional<QBDLCInfo> ReadEntry(const Json& item, std::string& why) {
  if (!item.is_object()) {
    why = "an element is not an object";
    return std::nullopt;
  }
  // Missing returns "" for a good member, so size() is 0 and the chain moves on; the first problem
  // ends it and stays in `why`. The kinds must be proven before the reads below, because
  // operator[] on a const object requires the key to exist.
  if ((why = Missing(item, "album_item_id", Json::value_t::number_integer, "a whole number")).size() ||
      (why = Missing(item, "lang", Json::value_t::string, "a string")).size() ||
      (why = Missing(item, "data", Json::value_t::object, "an object")).size())
    return std::nullopt;
  const Json& data = item["data"];
  if ((why = Missing(data, "checksum", Json::value_t::string, "a string")).size() ||
      (why = Missing(data, "url", Json::value_t::string, "a string")).size())
    return std::nullopt;
  auto size = data.find("size");
  // A parsed negative size such as -1 is an integer but not an unsigned one, so it is turned down
  // here; 0 passes.
  if (size == data.end() || !size->is_number_integer() || (size->is_number_integer() && !size->is_number_unsigned())) {
    why = "\"data\".\"size\" is not a byte count";
    return std::nullopt;
  }
  // Read wide first and narrowed only after the range test: cast directly to int, an id of
  // 4294967297 would typically turn into 1 and pass for another content.
  const long long id = item["album_item_id"].get<long long>();
  if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) {
    why = "\"album_item_id\" is out of range";
    return std::nullopt;
  }
  QBDLCInfo info;
  info.nID = static_cast<int>(id);
  info.fileSize = size->get<std::uint64_t>();
  info.contentsLanguage = item["lang"].get<std::string>();
  info.checksum = data["checksum"].get<std::string>();
  info.downloadURL = data["url"].get<std::string>();
  return info;
}

void SendUpdateAnswer(const char* button) {
  QBApplication::StartEventLog("patcher_update", EventData{{"button", std::string(button)}});
}

}  // namespace

QBPatcherDataParsor::QBPatcherDataParsor() : QBPatcherDataParsor(QBSettingAppInfomation::Instance().AppVersion) {}

QBPatcherDataParsor::QBPatcherDataParsor(std::string appVersion) : appVersion_(std::move(appVersion)) {}

QBPatcherDataParsor::~QBPatcherDataParsor() = default;

// Without a separator find_first_of gives npos and substr keeps the whole text, so "10" and "10,2"
// both give 10.
std::optional<int> QBPatcherDataParsor::ServerMajorVersion(std::string_view version) {
  return WholeNumber(version.substr(0, version.find_first_of(",.")));
}

// Only "." ends the major part here: "2.9" gives 2, but "2,9" gives none, where ServerMajorVersion
// would give 2.
std::optional<int> QBPatcherDataParsor::AppMajorVersion(std::string_view version) {
  version = Trim(version);
  return WholeNumber(version.substr(0, version.find('.')));
}

engine::Routine QBPatcherDataParsor::ParsingPathcerDataFromText(std::string versionText) {
  if (versionText.empty()) {
    Fail("version text is invailable");
    co_return;
  }
  auto record = std::make_shared<Json>();
  if (std::string problem; !engine::ParseJson(versionText, *record, problem)) {
    Fail("version text is " + problem);
    co_return;
  }
  // The whole record is checked before the first assignment below, so a bad member near its end
  // cannot leave the container with parts of two records.
  if (std::string why = CheckVersionRecord(*record); !why.empty()) {
    Fail(why);
    co_return;
  }
  joAppVersionFile = record;
  // The container gets its own copies of the three parts, so they stay valid after this reader and
  // its joAppVersionFile are gone.
  C::joAppInfo = std::make_shared<const Json>((*record)["app_info"]);
  C::joCdnListData = std::make_shared<const Json>((*record)["listdata"]);
  C::joEventListData = std::make_shared<const Json>((*record)["event"]);
  C::strAppNotice = (*record)["notice"].get<std::string>();
  C::nAppVersion = *engine::JsonNumber<int>((*record)["version"]);
  engine::Log::Debug("patcher: version record read, " + std::to_string(C::joEventListData->size()) + " events");

  // The content-list step runs whatever the update check did, even when a required update has just
  // put up its popup.
  co_await ParsingAppInfo();
  co_await ParsingCDNList();
}

engine::Routine QBPatcherDataParsor::ParsingAppInfo() {
  if (!C::joAppInfo) co_return;
  const Json& appInfo = *C::joAppInfo;
  // value() yields null for a missing notice, so operator[] is reached only when the key exists
  // and holds a string.
  const std::string notice = appInfo.value("notice", Json()).is_string() ? appInfo["notice"].get<std::string>() : "";
  const long long forceUpdate = appInfo["force_update"].get<long long>();
  const std::string version = appInfo["version"].get<std::string>();

  const std::optional<int> server = ServerMajorVersion(version);
  if (!server) {
    Fail("app_info version \"" + version + "\" has no major version");
    co_return;
  }
  const std::optional<int> app = AppMajorVersion(appVersion_);
  if (!app) {
    // Without a version of its own the app cannot be older: offering an
    // update, let alone forcing one, would be a guess.
    Fail("the app's version \"" + appVersion_ + "\" is not a number; no update check");
    co_return;
  }
  // Only major versions are compared: app "2.9" against server "2.10" is 2 >= 2 and shows nothing,
  // while server "3.0" goes on to the popup code.
  if (*app >= *server) co_return;

  engine::Log::Info("patcher: app " + std::to_string(*app) + " is older than " + std::to_string(*server) +
                    (forceUpdate != 0 ? ", update required" : ""));
  if (forceUpdate != 0) {
    // A required update shows its popup even with an empty notice, and passes no second action.
    // The optional one below needs a text to show and reports either answer.
    QBNativePopupController::ShowPopupCustom("Notice", notice, std::nullopt, std::nullopt, ActionForceUpdate, nullptr);
    co_await engine::NextFrame();
    co_return;
  }
  if (notice.empty()) {
    co_await engine::NextFrame();
    co_return;
  }
  QBNativePopupController::ShowPopupCustom(
      "Notice", notice, std::nullopt, std::nullopt, [] { SendUpdateAnswer("ok"); }, [] { SendUpdateAnswer("close"); });
  co_await engine::NextFrame();
}

engine::Routine QBPatcherDataParsor::ParsingCDNList() {
  if (!C::joCdnListData) co_return;
  auto url = C::joCdnListData->find("url");
  // CheckVersionRecord proves only that listdata is an object, so the address is tested here.
  if (url == C::joCdnListData->end() || !url->is_string()) {
    Fail("version record: listdata has no \"url\"");
    co_return;
  }
  // Lives in this routine's frame, which keeps it alive across the awaited download as
  // RunLocalFileUpdate requires.
  QBPatcherLocalFileManager manager(url->get<std::string>(), QBPatcherLocalFileManager::cdnListFileName);
  // Shared with the check routine, which reports through it; it starts as false, so without a
  // positive answer the cached copy is read.
  auto internet = std::make_shared<bool>(false);
  co_await QBPatcherModule::CorCheckInternet(internet);
  if (*internet)
    co_await manager.RunLocalFileUpdate();
  else
    manager.ReadLocalFile();
  // The text is empty when the download failed or no cached copy could be read; CreateCdnDataList
  // then logs that and leaves lstDLCInfo as it was.
  co_await CreateCdnDataList(manager.GetLocalFileText());
}

engine::Routine QBPatcherDataParsor::CreateCdnDataList(std::string cdnListText) {
  Json list;
  std::string problem;
  const bool parsed = engine::ParseJson(cdnListText, list, problem);
  std::string why;
  if (cdnListText.empty())
    why = "content list text is empty";
  else if (!parsed)
    why = "content list is " + problem;
  else if (!list.is_object() || !list.contains("data") || !list["data"].is_object())
    why = "content list: no \"data\" object";

  if (why.empty()) {
    // A missing album_list is not a problem: nothing is logged and the list stays as it was.
    auto albums = list["data"].find("album_list");
    if (albums != list["data"].end()) {
      // Collected locally and handed over only when complete: a bad third element also drops the
      // two good ones before it, and the container keeps its earlier list.
      std::vector<QBDLCInfo> entries;
      if (!albums->is_array()) why = "content list: \"album_list\" is not an array";
      for (std::size_t i = 0; why.empty() && albums->is_array() && i < albums->size(); ++i) {
        std::optional<QBDLCInfo> entry = ReadEntry((*albums)[i], why);
        if (entry)
          entries.push_back(std::move(*entry));
        else
          why = "content list: album_list[" + std::to_string(i) + "]: " + why;
      }
      if (why.empty() && !entries.empty()) {
        // Logged before the move, after which the size of `entries` can no longer be relied on.
        engine::Log::Debug("patcher: content list of " + std::to_string(entries.size()) + " files");
        C::lstDLCInfo = std::move(entries);
      }
    }
  }
  if (!why.empty()) Fail(why);
  co_await engine::NextFrame();
}

std::string QBPatcherDataParsor::StoreLink() {
  const std::string id = QBSettingAppInfomation::GetstoreId();
  if (engine::Application::platform() == engine::RuntimePlatform::Android) {
    if (QBSettingAppInfomation::GetCurrentAndroidPlatform() == AndroidPlatform::Amazon)
      return "amzn://apps/android?p=" + id;
    return "market://details?id=" + id;
  }
  return "itms-apps://itunes.apple.com/app/id" + id;
}

// Quit comes last, so the answer event and the request to open the store page are both issued
// before the app is told to end.
void QBPatcherDataParsor::ActionForceUpdate() {
  SendUpdateAnswer("ok");
  const std::string link = StoreLink();
  engine::Log::Info("patcher: opening the store page " + link);
  engine::Platform::Urls().Open(link);
  engine::Application::Quit();
}

}  // namespace Quorbel::Util::Patcher
