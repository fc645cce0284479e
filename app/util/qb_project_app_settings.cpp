/*
 * Turns the JSON settings record into a QBProjectAppSettings and makes it loadable as a resource.
 * FromFile() reads the bytes, hands them to FromJson() and logs whichever step failed; the
 * registered loader only wraps it. FromJson() starts from a default-constructed record and sends
 * it through one typed reader call per key. The caller gets a record that passed every check or
 * none at all.
 */
#include "app/util/qb_project_app_settings.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/data/json_text.h"
#include "engine/data/resources.h"

namespace Quorbel::Util {
namespace {

using Json = nlohmann::json;

// The record is flat: a member holds a text, a flag or a number.
constexpr int kMaxDepth = 8;

// Copies a present key into the field; a key of another type is an error, so
// that a typo in the record ("true" as a string) does not pass unnoticed.
bool ReadBool(const Json& doc, const char* key, bool& into, std::string& error) {
  auto it = doc.find(key);
  // A missing key counts as success and leaves the field alone, which is how the defaults survive.
  // A key present with the value null is not missing: it fails the type test below.
  if (it == doc.end()) return true;
  if (!it->is_boolean()) {
    error = std::string("\"") + key + "\" must be true or false";
    return false;
  }
  into = it->get<bool>();
  return true;
}

bool ReadString(const Json& doc, const char* key, std::string& into, std::string& error) {
  auto it = doc.find(key);
  if (it == doc.end()) return true;
  if (!it->is_string()) {
    error = std::string("\"") + key + "\" must be a string";
    return false;
  }
  // An empty string is a valid value and replaces the default.
  into = it->get<std::string>();
  return true;
}

// Takes the store as a name or as a whole number. The number 1 passes the range test and is cast
// to the enumerator with that value; 2, 1.0, true or an unknown name all fall through to the one
// error at the end.
bool ReadPlatform(const Json& doc, AndroidPlatform& into, std::string& error) {
  auto it = doc.find("AndroidPlatform");
  if (it == doc.end()) return true;
  if (it->is_string()) {
    if (auto parsed = ParseAndroidPlatform(it->get<std::string>())) {
      into = *parsed;
      return true;
    }
  } else if (it->is_number_integer()) {
    const auto n = it->get<long long>();
    if (n == 0 || n == 1) {
      into = static_cast<AndroidPlatform>(n);
      return true;
    }
  }
  error = "\"AndroidPlatform\" must be \"Google\", \"Amazon\", 0 or 1";
  return false;
}

}  // namespace

std::optional<QBProjectAppSettings> QBProjectAppSettings::FromJson(const std::string& text, std::string& error) {
  Json doc;
  std::string problem;
  if (!engine::ParseJson(text, doc, problem, kMaxDepth) || !doc.is_object()) {
    error = "not a JSON object";
    // The parser's reason is added when doc stayed null, unless it is the plain syntax message,
    // which would tell no more. An array such as [1] leaves doc non-null and gets the bare text.
    if (doc.is_null() && problem != "not valid JSON") error += " (" + problem + ")";
    return std::nullopt;
  }
  QBProjectAppSettings s;
  // The chain stops at the first key that fails, so error names that key and later ones are not
  // read. Keys without a line here are ignored silently, so a new field needs its own line to be
  // loaded.
  const bool ok =
      ReadBool(doc, "RequireInternet", s.RequireInternet, error) &&
      ReadBool(doc, "RequireNetworkState", s.RequireNetworkState, error) &&
      ReadBool(doc, "RequireCamera", s.RequireCamera, error) &&
      ReadBool(doc, "RequireRecord", s.RequireRecord, error) &&
      ReadBool(doc, "RequireWriteExternal", s.RequireWriteExternal, error) &&
      ReadBool(doc, "OptionalInternet", s.OptionalInternet, error) &&
      ReadBool(doc, "OptionalNetworkState", s.OptionalNetworkState, error) &&
      ReadBool(doc, "OptionalCamera", s.OptionalCamera, error) &&
      ReadBool(doc, "OptionalRecord", s.OptionalRecord, error) &&
      ReadBool(doc, "OptionalWriteExternal", s.OptionalWriteExternal, error) &&
      ReadString(doc, "AppName", s.AppName, error) &&
      ReadString(doc, "AppURLScheme", s.AppURLScheme, error) &&
      ReadBool(doc, "MuteEventLog", s.MuteEventLog, error) &&
      ReadString(doc, "appId_amazon", s.appId_amazon, error) &&
      ReadString(doc, "appId_googlemarket", s.appId_googlemarket, error) &&
      ReadString(doc, "appId_appstore", s.appId_appstore, error) &&
      ReadString(doc, "storeId_amazon", s.storeId_amazon, error) &&
      ReadString(doc, "storeId_googlemarket", s.storeId_googlemarket, error) &&
      ReadString(doc, "bundleId_appstore", s.bundleId_appstore, error) &&
      ReadString(doc, "storeId_appstore", s.storeId_appstore, error) &&
      ReadPlatform(doc, s.AndroidPlatform, error) &&
      ReadString(doc, "AppVersion", s.AppVersion, error) &&
      ReadString(doc, "soundBookUrl_mirrabelstore_ko", s.soundBookUrl_mirrabelstore_ko, error) &&
      ReadString(doc, "soundBookUrl_amazon", s.soundBookUrl_amazon, error) &&
      ReadString(doc, "patcherServerUrl", s.patcherServerUrl, error) &&
      ReadString(doc, "patcherTestServerUrl", s.patcherTestServerUrl, error) &&
      ReadString(doc, "eventLogUrl", s.eventLogUrl, error) &&
      ReadString(doc, "pushServerUrl", s.pushServerUrl, error) &&
      ReadString(doc, "moreAppsUrl_googlemarket", s.moreAppsUrl_googlemarket, error) &&
      ReadString(doc, "moreAppsUrl_amazon", s.moreAppsUrl_amazon, error) &&
      ReadString(doc, "internetTestHost", s.internetTestHost, error) &&
      ReadBool(doc, "allowInsecureHttp", s.allowInsecureHttp, error);
  // Keys before the failing one are already copied into s; returning nullopt discards them.
  if (!ok) return std::nullopt;
  return s;
}

std::shared_ptr<QBProjectAppSettings> QBProjectAppSettings::FromFile(const std::string& file) {
  const engine::FileRead read = engine::FileIO::Read(file);
  if (!read.ok()) {
    engine::Log::Error("QBProjectAppSettings: cannot read " + file + (read.error.empty() ? "" : ": " + read.error));
    return nullptr;
  }
  std::string error;
  std::optional<QBProjectAppSettings> record = FromJson(read.bytes, error);
  if (!record) {
    // With RequireCamera given as a string, the line ends in: "RequireCamera" must be true or
    // false.
    engine::Log::Error("QBProjectAppSettings: " + file + ": " + error);
    return nullptr;
  }
  return std::make_shared<QBProjectAppSettings>(std::move(*record));
}

void QBProjectAppSettings::RegisterLoader() {
  // Ties the type to the .json extension; a record that fails to read reaches the resources as
  // nullptr, already logged.
  engine::Resources::RegisterLoader<QBProjectAppSettings>({".json"}, [](const std::string& f) { return FromFile(f); });
}

}  // namespace Quorbel::Util
