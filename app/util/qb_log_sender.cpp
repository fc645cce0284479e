#include "app/util/qb_log_sender.h"

#include <sys/utsname.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/data/json_text.h"
#include <random>
#include <sstream>

#include "app/util/qb_setting_app_infomation.h"
#include "app/util/time_checker.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/data/player_prefs.h"
#include "engine/net/transport_policy.h"
#include "engine/net/web_request.h"

namespace Quorbel::Util {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kLocalFolder = "my_app_data";
constexpr const char* kInstallIdKey = "tidelet_install_id";
constexpr int kIndent = 2;
constexpr size_t kNamesInLog = 20;

struct SenderState {
  bool userDataSet = false;
  QBLogSender::UserData user;
  double timeoutSeconds = QBLogSender::kDefaultTimeoutSeconds;
  std::function<QBLogSender::PlatformFacts()> platformFacts;
};

SenderState& S() {
  static SenderState state;
  return state;
}

const bool registered [[maybe_unused]] = engine::ClassState::Register([] { S() = SenderState(); });

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(std::string text) {
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && space(static_cast<unsigned char>(text.back()))) text.pop_back();
  size_t start = 0;
  while (start < text.size() && space(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

std::string FirstLineOf(const char* file) {
  std::ifstream in(file);
  std::string line;
  if (in) std::getline(in, line);
  return Trimmed(line);
}

// A random identifier kept with the app's data: the event log can tell runs of
// one installation apart without learning anything about the machine.
std::string InstallId() {
  std::string id = engine::PlayerPrefs::GetString(kInstallIdKey);
  if (!id.empty()) return id;
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) id.push_back(kHex[random() % 16]);
  engine::PlayerPrefs::SetString(kInstallIdKey, id);
  engine::PlayerPrefs::Save();
  return id;
}

QBLogSender::PlatformFacts DesktopFacts() {
  QBLogSender::PlatformFacts facts;
  utsname system{};
  const bool known = uname(&system) == 0;
  if (known) {
    // "6.1.0-18-amd64" is reported as "6.1.0", as a phone reports "14".
    std::string release = system.release;
    size_t end = 0;
    while (end < release.size() && (std::isdigit(static_cast<unsigned char>(release[end])) || release[end] == '.')) ++end;
    facts.osVersion = release.substr(0, end);
  }
  facts.deviceId = InstallId();
  facts.deviceModel = FirstLineOf("/sys/class/dmi/id/product_name");
  if (facts.deviceModel.empty() && known) facts.deviceModel = system.machine;
  return facts;
}

std::string PlatformName(engine::RuntimePlatform platform) {
  switch (platform) {
    case engine::RuntimePlatform::LinuxPlayer:
      return "LinuxPlayer";
    case engine::RuntimePlatform::Android:
      return "android";
    case engine::RuntimePlatform::IPhonePlayer:
      return "iOS";
    case engine::RuntimePlatform::Editor:
      return "Editor";
  }
  return "LinuxPlayer";
}

int UtcOffsetSeconds(Clock::TimePoint now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  return static_cast<int>(local.tm_gmtoff);
}

std::string Dump(const Json& doc) {
  // A device name that is not valid UTF-8 must not stop the report.
  return doc.dump(kIndent, ' ', false, Json::error_handler_t::replace);
}

Json ValueJson(const EventValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::get<long long>(value);
}

Json DataJson(const std::optional<EventData>& data) {
  if (!data) return nullptr;
  Json object = Json::object();
  for (const auto& [key, value] : *data) object[key] = ValueJson(value);
  return object;
}

Json StoredEventsJson(const std::vector<QBEventLog>& events) {
  Json list = Json::array();
  for (const QBEventLog& e : events) {
    Json entry = Json::object();
    entry["name"] = e.name;
    entry["time"] = e.time;
    entry["data"] = DataJson(e.data);
    list.push_back(std::move(entry));
  }
  Json doc = Json::object();
  doc["failed_event"] = std::move(list);
  return doc;
}

// The events of a failed-event file; nullopt (with the reason) when the file
// is not one. The sender writes every entry itself, so one entry of the wrong
// shape means the file was damaged and none of it is trusted.
std::optional<std::vector<QBEventLog>> ParseStoredEvents(const std::string& text, std::string& why) {
  Json doc;
  if (!engine::ParseJson(text, doc, why)) return std::nullopt;
  if (!doc.is_object() || !doc.contains("failed_event") || !doc["failed_event"].is_array()) {
    why = "no \"failed_event\" list";
    return std::nullopt;
  }
  std::vector<QBEventLog> events;
  for (const Json& entry : doc["failed_event"]) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("time") ||
        !entry["time"].is_string()) {
      why = "an event without a name or a time";
      return std::nullopt;
    }
    std::optional<EventData> data;
    if (auto found = entry.find("data"); found != entry.end() && !found->is_null()) {
      if (!found->is_object()) {
        why = "an event whose data is not an object";
        return std::nullopt;
      }
      data.emplace();
      for (const auto& [key, value] : found->items()) {
        if (value.is_string()) {
          data->emplace_back(key, value.get<std::string>());
        } else if (std::optional<std::int64_t> n = value.is_number_integer() ? engine::JsonNumber<std::int64_t>(value)
                                                                              : std::nullopt) {
          data->emplace_back(key, static_cast<long long>(*n));
        } else {
          why = "an event field that is neither a text nor a whole number";
          return std::nullopt;
        }
      }
    }
    events.emplace_back(entry["name"].get<std::string>(), entry["time"].get<std::string>(), std::move(data));
  }
  return events;
}

std::string StampNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// An unreadable file must not hold back every later send: it is kept beside
// for a person to look at, and sending goes on without it.
void SetAside(const fs::path& file, const std::string& why) {
  std::error_code ec;
  fs::path target = file.string() + ".corrupt-" + StampNow();
  for (int n = 1; fs::exists(target, ec); ++n) target = file.string() + ".corrupt-" + StampNow() + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    engine::Log::Error(engine::Format("QBLogSender: {0} is unreadable ({1}) and could not be moved aside: {2}",
                                      {file.string(), why, ec.message()}));
  } else {
    engine::Log::Error(engine::Format("QBLogSender: {0} was unreadable ({1}); kept as {2}, sending goes on without it",
                                      {file.string(), why, target.filename().string()}));
  }
}

std::optional<std::string> ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stored events, or none when there is no file, an empty one or an
// unreadable one (set aside). The file stays where it is.
std::vector<QBEventLog> LoadStored(const fs::path& file, bool& found) {
  found = false;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) == 0 || ec) return {};
  std::optional<std::string> text = ReadWhole(file);
  if (!text) {
    engine::Log::Error("QBLogSender: cannot read " + file.string());
    return {};
  }
  std::string why;
  std::optional<std::vector<QBEventLog>> events = ParseStoredEvents(*text, why);
  if (!events) {
    SetAside(file, why);
    return {};
  }
  found = true;
  return std::move(*events);
}

// Takes the stored events over: after the new ones, in file order; the file goes.
void TakeStored(std::vector<QBEventLog>& list) {
  const fs::path file = QBLogSender::FailedEventFilePath();
  bool found = false;
  std::vector<QBEventLog> stored = LoadStored(file, found);
  if (!found) return;
  std::error_code ec;
  fs::remove(file, ec);
  if (ec) {
    // Left there it would be sent again with the next post as well.
    engine::Log::Error("QBLogSender: cannot remove " + file.string() + ": " + ec.message() + "; its events wait for the next post");
    return;
  }
  for (QBEventLog& e : stored) list.push_back(std::move(e));
}

// Writes the list to the failed-event file. Events that another failed post
// stored meanwhile are kept after the list rather than overwritten.
void Store(const std::vector<QBEventLog>& list) {
  const fs::path file = QBLogSender::FailedEventFilePath();
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  bool found = false;
  std::vector<QBEventLog> all = list;
  std::vector<QBEventLog> earlier = LoadStored(file, found);
  for (QBEventLog& e : earlier) all.push_back(std::move(e));

  // A temporary file and a rename: a process killed while writing leaves the old file.
  const fs::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << Dump(StoredEventsJson(all));
    out.close();
    if (!out) {
      engine::Log::Error(engine::Format("QBLogSender: cannot write {0}; {1} events are lost",
                                        {part.string(), std::to_string(all.size())}));
      fs::remove(part, ec);
      return;
    }
  }
  fs::rename(part, file, ec);
  if (ec) {
    engine::Log::Error(engine::Format("QBLogSender: cannot store {0}: {1}; {2} events are lost",
                                      {file.string(), ec.message(), std::to_string(all.size())}));
    fs::remove(part, ec);
  }
}

std::string EventNames(const std::vector<QBEventLog>& list) {
  std::string names = "[";
  for (size_t i = 0; i < list.size() && i < kNamesInLog; ++i) names += (i ? ", " : "") + list[i].name;
  if (list.size() > kNamesInLog) names += engine::Format(", and {0} more", {std::to_string(list.size() - kNamesInLog)});
  return names + "]";
}

const char* ResultWord(engine::WebRequest::Result result) {
  switch (result) {
    case engine::WebRequest::Result::InProgress:
      return "in progress";
    case engine::WebRequest::Result::Success:
      return "success";
    case engine::WebRequest::Result::ConnectionError:
      return "connection error";
    case engine::WebRequest::Result::ProtocolError:
      return "protocol error";
    case engine::WebRequest::Result::DataProcessingError:
      return "data processing error";
  }
  return "?";
}

// One post in flight and the events it carries. Settled once the answer is
// in; a post whose routine ends before that (stopped, its object destroyed,
// the engine shutting down) is aborted and its events are stored, so that no
// event that was taken out of the file is dropped on the way.
class PendingPost {
 public:
  PendingPost(std::shared_ptr<engine::WebRequest> request, const std::vector<QBEventLog>& events)
      : request_(std::move(request)), events_(events) {}
  PendingPost(const PendingPost&) = delete;
  PendingPost& operator=(const PendingPost&) = delete;
  ~PendingPost() {
    if (settled_) return;
    if (!request_->isDone()) request_->Abort();
    Settle();
  }

  void Settle() {
    settled_ = true;
    const auto& r = *request_;
    // The answer's body is never read: a collector that answered 200 has the
    // events even when the rest of its answer did not arrive, and sending
    // them again would count them twice.
    const bool delivered = r.responseCode() == 200 && (r.result() == engine::WebRequest::Result::Success ||
                                                       r.result() == engine::WebRequest::Result::ConnectionError);
    if (engine::Log::Enabled(engine::LogLevel::Debug)) {
      const std::string outcome =
          r.result() == engine::WebRequest::Result::Success
              ? std::to_string(r.responseCode())
              : engine::Format("{0} {1} ({2})", {ResultWord(r.result()), std::to_string(r.responseCode()), r.error()});
      engine::Log::Debug(engine::Format("QBLogSender: POST {0} {1} -> {2}",
                                        {engine::RedactUrl(r.url()), EventNames(events_), outcome}));
    }
    if (delivered) return;
    engine::Log::Info(engine::Format("QBLogSender: the post failed ({0}); {1} events kept for the next one",
                                     {r.error().empty() ? "status " + std::to_string(r.responseCode()) : r.error(),
                                      std::to_string(events_.size())}));
    Store(events_);
  }

 private:
  std::shared_ptr<engine::WebRequest> request_;
  const std::vector<QBEventLog>& events_;
  bool settled_ = false;
};

}  // namespace

engine::Routine QBLogSender::SendEventLog(std::string eventName, std::optional<EventData> data) {
  // Built before the co_await: g++ 12 cannot keep a braced list alive across one.
  std::vector<QBEventLog> list;
  list.emplace_back(std::move(eventName), std::move(data));
  co_await SendEventLog(std::move(list));
  TimeChecker::Instance();
}

engine::Routine QBLogSender::SendEventLog(QBEventLog eventLog) {
  std::vector<QBEventLog> list;
  list.push_back(std::move(eventLog));
  co_await SendEventLog(std::move(list));
}

engine::Routine QBLogSender::SendEventLog(std::vector<QBEventLog> eventLogList) {
  if (!S().userDataSet) SetUserData();
  if (QBSettingAppInfomation::Instance().MuteEventLog) co_return;
  TakeStored(eventLogList);
  auto request = engine::WebRequest::Post(QBSettingAppInfomation::GetEventLogUrl(),
                                          BuildPostBody(S().user, eventLogList), kContentType);
  if (S().timeoutSeconds > 0) request->SetTimeout(S().timeoutSeconds);
  PendingPost pending(request, eventLogList);
  request->Send();
  auto answered = [request] { return request->isDone(); };
  co_await engine::Until(answered);
  pending.Settle();
}

void QBLogSender::SetUserData() {
  SenderState& s = S();
  UserData& u = s.user;
  const engine::RuntimePlatform platform = engine::Application::platform();
  u.cms_id = QBSettingAppInfomation::GetAppId();
  u.lang = engine::Application::systemLanguageCode();
  u.country = Lower(engine::Application::systemCountryCode());
  u.timezone = UtcOffsetSeconds(Clock::Now());
  u.os = PlatformName(platform);
  const PlatformFacts facts = s.platformFacts ? s.platformFacts() : DesktopFacts();
  u.os_ver = facts.osVersion;
  u.id = facts.deviceId;
  u.device = facts.deviceModel;
  const bool tablet = QBSettingAppInfomation::GetdeviceType() == DeviceType::Tablet;
  if (platform == engine::RuntimePlatform::Android) {
    u.variant = tablet ? "galtab" : "gals";
  } else if (platform == engine::RuntimePlatform::IPhonePlayer) {
    u.variant = tablet ? "ipad" : "iphone";
  } else {
    u.variant.reset();
  }
  u.app_id = QBSettingAppInfomation::GetstoreId();
  u.app_ver = QBSettingAppInfomation::Instance().AppVersion;
  s.userDataSet = true;
}

bool QBLogSender::isUserDataSetted() { return S().userDataSet; }

const QBLogSender::UserData& QBLogSender::userData() { return S().user; }

std::string QBLogSender::BuildPostBody(const UserData& user, const std::vector<QBEventLog>& events) {
  Json doc = Json::object();
  doc["cms_id"] = user.cms_id;
  doc["lang"] = user.lang;
  doc["country"] = user.country;
  doc["timezone"] = user.timezone;
  doc["os"] = user.os;
  doc["os_ver"] = user.os_ver;
  doc["id"] = user.id;
  doc["device"] = user.device;
  doc["app_ver"] = user.app_ver;
  doc["app_id"] = user.app_id;
  doc["variant"] = user.variant ? Json(*user.variant) : Json(nullptr);
  Json log = Json::array();
  for (const QBEventLog& e : events) {
    Json entry = Json::object();
    entry["event"] = e.name;
    entry["time"] = e.time;
    if (e.data) {
      for (const auto& [key, value] : *e.data) {
        // Would overwrite the event's own name or time.
        if (key == "event" || key == "time") {
          engine::Log::Warning("QBLogSender: the field \"" + key + "\" of the event " + e.name + " is left out");
          continue;
        }
        entry[key] = ValueJson(value);
      }
    }
    log.push_back(std::move(entry));
  }
  doc["log"] = std::move(log);
  return "data=" + Dump(doc);
}

std::string QBLogSender::FailedEventFilePath() {
  return (fs::path(engine::Application::persistentDataPath()) / kLocalFolder / failedEventLogListFile).string();
}

std::vector<QBEventLog> QBLogSender::ReadFailedEvents() {
  const fs::path file = FailedEventFilePath();
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return {};
  std::optional<std::string> text = ReadWhole(file);
  std::string why;
  std::optional<std::vector<QBEventLog>> events = text ? ParseStoredEvents(*text, why) : std::nullopt;
  return events ? std::move(*events) : std::vector<QBEventLog>{};
}

void QBLogSender::SetRequestTimeout(double seconds) { S().timeoutSeconds = seconds; }

void QBLogSender::SetPlatformFacts(std::function<PlatformFacts()> facts) { S().platformFacts = std::move(facts); }

}  // namespace Quorbel::Util
