/*
 * Registers the device for pushes in two independent routines, both started by the first non-empty
 * token: one posts a JSON record to the push server, the other brings the messaging topics in line
 * with the device. The topic update compares the set wanted now with the set saved in preferences,
 * calls the messaging service for the differences one at a time, and saves the result. Shared
 * state lives in one State object, whose filled record and started flag keep each part to once per
 * run. Both routines need the application services' object as host.
 */
#include "app/util/qb_fcm_topics_register.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/util/clock.h"
#include "app/util/qb_application.h"
#include "app/util/qb_log_sender.h"
#include "app/util/qb_native_manager.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/data/json_text.h"
#include "engine/data/player_prefs.h"
#include "engine/net/web_request.h"
#include "engine/platform/platform.h"

namespace Quorbel::Util {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* kLanguages[] = {"zh", "ko", "de", "ru", "ms", "es", "en", "vi", "pt",
                                      "ar", "hi", "id", "ja", "th", "nl", "fr", "it", "el"};
constexpr const char* kCountries[] = {"TW", "KR", "DE", "RU", "MY", "MX", "US", "VN", "BR", "ES", "AE",
                                      "GB", "IN", "ID", "JP", "CN", "TH", "HK", "NL", "FR", "IT", "GR"};
constexpr const char* kScriptLanguages[] = {"zh", "ko", "ja"};
constexpr const char* kRegionalLanguages[] = {"en", "es", "pt", "zh"};

template <std::size_t N>
bool In(const char* const (&list)[N], std::string_view value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

struct State {
  std::string deviceTokekn;
  std::string userInfo;  // empty until built
  bool topicUpdateStarted = false;
};

State& S() {
  static State state;
  return state;
}

std::vector<std::string> WithoutRepeats(const std::vector<std::string>& list) {
  std::vector<std::string> out;
  for (const std::string& item : list)
    if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
  return out;
}

struct TopicAnswer {
  bool done = false;
  bool ok = false;
  std::string error;
};

// One subscribe or unsubscribe at a time: the service answers on a later frame.
engine::Routine CallTopicService(bool subscribe, std::string topic, std::shared_ptr<TopicAnswer> answer) {
  // The callback shares ownership of the answer, so it has somewhere to write even if the waiting
  // routine is gone. It sets done on failure too, since the wait below ends on done and the caller
  // reads ok afterwards.
  auto done = [answer](bool ok, const std::string& error) { *answer = TopicAnswer{true, ok, error}; };
  if (subscribe) engine::Platform::Messaging().Subscribe(topic, done);
  else engine::Platform::Messaging().Unsubscribe(topic, done);
  auto answered = [answer] { return answer->done; };
  co_await engine::Until(answered);
}

// Where routines of the registration run: the application services' object,
// which outlives scene loads.
engine::Component* Host() { return QBApplication::Instance(); }

}  // namespace

const bool QBFCMTopicsRegister::registered = engine::ClassState::Register([] { S() = State{}; });

const std::string& QBFCMTopicsRegister::userInfoText() { return S().userInfo; }
const std::string& QBFCMTopicsRegister::deviceTokekn() { return S().deviceTokekn; }

std::string QBFCMTopicsRegister::TopicKey(int position) {
  std::string digits = std::to_string(position);
  // Pads to two digits and leaves longer numbers alone: 7 gives qb_topic_07, 100 gives
  // qb_topic_100.
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return baseTopicKey + digits;
}

// Splits the language tag, adjusts it and adds a topic for each trait. For zh-Hant-TW, country TW
// and offset 28800 the result is qb_lang_zh-Hant, qb_lang_cjk, qb_lang_zh-TW, qb_lang_zh,
// qb_country_TW and qb_tz_8, then the app and paid-user topics. The country must be upper case to
// match the list.
std::vector<std::string> QBFCMTopicsRegister::MakeTopics(std::string_view language, std::string_view country,
                                                         long utcOffsetSeconds, std::string_view packageId) {
  const std::string C(country);
  const std::string P(language);
  engine::Log::Info("preflang : " + P);

  std::vector<std::string> parts(1);
  for (char c : P) {
    if (c == '-') parts.emplace_back();
    else parts.back() += c;
  }
  std::string lang = parts[0];
  std::string LC = parts[0] + "-" + C;
  // The older codes iw and in become he and id, the latter being the form in kLanguages. he is not
  // listed there, so Hebrew gets qb_lang_etc as well as qb_lang_he.
  if (lang == "iw") lang = "he";
  else if (lang == "in") lang = "id";
  // Whole hours toward zero: +5:30 is 5 and -3:30 is -3.
  const long tz = utcOffsetSeconds / 3600;

  std::vector<std::string> T;
  switch (parts.size()) {
    case 1:
      // A bare zh names no script, so the country decides it: CN or SG gives Hans, anything else
      // Hant.
      if (lang == "zh") T.push_back(C == "CN" || C == "SG" ? "qb_lang_zh-Hans" : "qb_lang_zh-Hant");
      break;
    case 2:
      // The length tells a script such as Hant from a two-letter region. A region in the tag
      // overrides the device's country in LC: en-GB on a US device gives qb_lang_en-GB, while
      // zh-Hant keeps the country and gives zh-TW in TW.
      if (parts[1].size() >= 3) {
        if (lang == "zh") T.push_back("qb_lang_zh-" + parts[1]);
      } else if (parts[1].size() == 2) {
        LC = P;
      }
      break;
    case 3:
      LC = lang + "-" + parts[2];
      if (lang == "zh") T.push_back("qb_lang_zh-" + parts[1]);
      break;
    default:
      break;
  }
  if (!In(kLanguages, lang)) T.push_back("qb_lang_etc");
  if (In(kScriptLanguages, lang)) T.push_back("qb_lang_cjk");
  if (In(kRegionalLanguages, lang)) T.push_back("qb_lang_" + LC);
  T.push_back("qb_lang_" + lang);
  if (!In(kCountries, C)) T.push_back("qb_country_etc");
  T.push_back("qb_country_" + C);
  T.push_back("qb_tz_" + std::to_string(tz));
  T.push_back("qb_appid_" + std::string(packageId));
  T.push_back("qb_paid_user");
  return T;
}

void QBFCMTopicsRegister::OnTokenReceived(const std::string& token) {
  S().deviceTokekn = token;
  engine::Log::Debug("fcm: token received");
  // An empty token starts nothing, and once the record exists a new token only replaces the stored
  // one.
  if (S().userInfo.empty() && !token.empty()) InitUserInfoFCM();
}

void QBFCMTopicsRegister::OnMessageReceived(const std::string& from) {
  engine::Log::Info("Received a new message from: " + from);
}

std::string QBFCMTopicsRegister::RegistrationUrl() {
  return QBSettingAppInfomation::Instance().pushServerUrl + "/" + QBSettingAppInfomation::GetAppId() + "/subscribe/";
}

void QBFCMTopicsRegister::InitUserInfoFCM() {
  if (!S().userInfo.empty()) {
    engine::Log::Debug("fcm: the registration record exists already in this run");
    return;
  }
  if (!QBLogSender::isUserDataSetted()) QBLogSender::SetUserData();
  const QBLogSender::UserData& device = QBLogSender::userData();
  json record;
  record["method"] = "fcm";
  record["appname"] = QBSettingAppInfomation::GetAppId();
  record["appversion"] = QBSettingAppInfomation::Instance().AppVersion;
  record["deviceuid"] = device.id;
  record["devicetoken"] = S().deviceTokekn;
  // The desktop has no user-given device name; its model stands in.
  record["devicename"] = device.device;
  record["devicemodel"] = device.device;
  record["deviceversion"] = QBNativeManager::GetOsVersion();
  record["language"] = QBNativeManager::GetLanguageCodeFromNative();
  record["timezone"] = Clock::UtcOffsetSeconds(Clock::Now());
  std::string country = QBNativeManager::GetCountryCodeFromNative();
  // The record carries the country in lower case, while the topics use upper case. The cast
  // matters because tolower is undefined for negative char values.
  for (char& c : country) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  record["country"] = country;
  record["status"] = "active";
  S().userInfo = record.dump(2);

  engine::Component* host = Host();
  if (!host) {
    engine::Log::Error("fcm: no application services object to run the registration on");
    return;
  }
  host->StartRoutine(RegisterTokenToServer(RegistrationUrl(), S().userInfo));
  RegisterSubscriptTopics();
}

engine::Routine QBFCMTopicsRegister::RegisterTokenToServer(std::string requestURL, std::string json) {
  // The messaging token lets anyone send pushes to this device, and the
  // device id follows it across apps: neither goes into the log.
  nlohmann::ordered_json shown;
  std::string problem;
  // Only the parsed copy is masked; the request below sends the original text. A body that does
  // not parse as an object is left out of the log entirely, since its secrets could not be found
  // and masked.
  if (engine::ParseJson(json, shown, problem) && shown.is_object())
    for (const char* secret : {"devicetoken", "deviceuid"})
      if (shown.contains(secret)) shown[secret] = "(not logged)";
  engine::Log::Info("request url : " + requestURL + " " + (shown.is_object() ? shown.dump(2) : std::string("(body not logged)")));
  auto request = engine::WebRequest::Post(requestURL, json, "application/json");
  request->SetTimeout(30.0);
  request->Send();
  auto finished = [request] { return request->isDone(); };
  co_await engine::Until(finished);
  if (request->result() != engine::WebRequest::Result::Success) {
    engine::Log::Warning("request error :" + std::to_string(request->responseCode()) + "-" + request->error());
    co_return;
  }
  engine::Log::Info("Complete : " + std::to_string(request->responseCode()));
  std::string headers;
  for (const auto& [name, value] : request->responseHeaders()) headers += name + ": " + value + "; ";
  engine::Log::Info("Respon : " + headers);
}

void QBFCMTopicsRegister::RegisterSubscriptTopics() {
  if (S().topicUpdateStarted) return;  // one update a run
  engine::Component* host = Host();
  if (!host) {
    engine::Log::Error("Failed subscript topic : no application services object");
    return;
  }
  // Set before the routine starts, so a call made while it is waiting cannot start a second one.
  // Without a host it stays false and a later call may try again.
  S().topicUpdateStarted = true;
  host->StartRoutine(InitSubscriptTopics());
}

engine::Routine QBFCMTopicsRegister::InitSubscriptTopics() {
  std::string language = QBNativeManager::GetLanguageCodeFromNative();
  std::string country = QBNativeManager::GetCountryCodeFromNative();
  for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<std::string> T = WithoutRepeats(
      MakeTopics(language, country, Clock::UtcOffsetSeconds(Clock::Now()), QBSettingAppInfomation::GetAppId()));

  std::vector<std::string> saved;
  // Positions start at 1, and a missing count means nothing was saved. Each old key is deleted
  // once read, because the new list may be shorter and would leave stale entries behind.
  const int n = engine::PlayerPrefs::HasKey(kTopicCountKey) ? engine::PlayerPrefs::GetInt(kTopicCountKey) : 0;
  for (int i = 1; i <= n; ++i) {
    const std::string key = TopicKey(i);
    saved.push_back(engine::PlayerPrefs::GetString(key));
    engine::PlayerPrefs::DeleteKey(key);
  }
  saved = WithoutRepeats(saved);

  // With a, b saved and b, c wanted, a leaves, c joins and b needs no call.
  std::vector<std::string> leaving, joining;
  for (const std::string& t : saved)
    if (std::find(T.begin(), T.end(), t) == T.end()) leaving.push_back(t);
  for (const std::string& t : T)
    if (std::find(saved.begin(), saved.end(), t) == saved.end()) joining.push_back(t);

  std::vector<std::string> removed;
  for (const std::string& topic : leaving) {
    auto answer = std::make_shared<TopicAnswer>();
    co_await CallTopicService(false, topic, answer);
    if (answer->ok) {
      engine::Log::Info("Unsubscribe topic : " + topic);
      removed.push_back(topic);
    } else {
      engine::Log::Warning("Failed unregister topic : " + answer->error);
    }
  }
  // Whatever was not confirmed as removed stays in the saved list, so a failed unsubscribe can be
  // tried again next run.
  std::vector<std::string> kept;
  for (const std::string& t : saved)
    if (std::find(removed.begin(), removed.end(), t) == removed.end()) kept.push_back(t);

  std::vector<std::string> subscribed;
  for (const std::string& topic : joining) {
    auto answer = std::make_shared<TopicAnswer>();
    co_await CallTopicService(true, topic, answer);
    if (answer->ok) {
      engine::Log::Info("Subscribe topic : " + topic);
      // Only confirmed topics are saved, so a failed one is missing from the saved list next run
      // and joins again if still wanted.
      subscribed.push_back(topic);
    } else {
      engine::Log::Warning("Failed register topic : " + answer->error);
    }
  }

  std::vector<std::string> next = subscribed;
  next.insert(next.end(), kept.begin(), kept.end());
  next = WithoutRepeats(next);
  for (std::size_t i = 0; i < next.size(); ++i)
    engine::PlayerPrefs::SetString(TopicKey(static_cast<int>(i) + 1), next[i]);
  // The count must match the keys just written, since the next run reads exactly that many.
  engine::PlayerPrefs::SetInt(kTopicCountKey, static_cast<int>(next.size()));
  engine::PlayerPrefs::Save();
}

}  // namespace Quorbel::Util
