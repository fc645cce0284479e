#include "app/util/qb_log_sender.h"


#include <cctype>
#include <ctime>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_set>

#include "app/util/event_log_store.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/time_checker.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/data/player_prefs.h"
#include "engine/net/transport_policy.h"
#include "engine/net/web_request.h"
#include "engine/platform/platform.h"

namespace Quorbel::Util {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kLocalFolder = "my_app_data";
constexpr const char* kStoreFolder = "event_log_queue";
constexpr const char* kInstallIdKey = "tidelet_install_id";
constexpr int kIndent = 2;
constexpr size_t kNamesInLog = 20;

struct SenderState {
  bool userDataSet = false;
  QBLogSender::UserData user;
  double timeoutSeconds = QBLogSender::kDefaultTimeoutSeconds;
  std::function<QBLogSender::PlatformFacts()> platformFacts;
  std::unique_ptr<EventLogStore> store;
  std::vector<QBEventLog> unstored;  // made while the disk refused them, oldest first
  bool storeFailedLogged = false;
  bool pumping = false;  // a sending pass runs
  std::size_t postEvents = QBLogSender::kPostEvents;
  std::size_t postBytes = QBLogSender::kPostBytes;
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

// A random identifier kept with the app's data: the event log can tell runs of
// one installation apart without learning anything about the machine.
std::string InstallId() {
  std::string id = engine::PlayerPrefs::GetString(kInstallIdKey);
  if (!id.empty()) return id;
  id = QBEventLog::NewUid();
  engine::PlayerPrefs::SetString(kInstallIdKey, id);
  engine::PlayerPrefs::Save();
  return id;
}

// The device's facts as the platform layer tells them.
QBLogSender::PlatformFacts DeviceFacts() {
  QBLogSender::PlatformFacts facts;
  facts.osVersion = engine::Platform::Device().OsRelease();
  facts.deviceId = InstallId();
  facts.deviceModel = engine::Platform::Device().DeviceModel();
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

EventLogStore& Store() {
  SenderState& s = S();
  const std::string folder = QBLogSender::StoreFolderPath();
  if (!s.store || s.store->folder() != folder) {
    s.store = std::make_unique<EventLogStore>(folder);
    // A failed-event file of the single-file form is taken over once.
    s.store->TakeOver(QBLogSender::FailedEventFilePath());
  }
  return *s.store;
}

// Events that could not be stored (a full disk) wait in memory and are
// written as soon as the disk takes them again.
void KeepUnstored() {
  SenderState& s = S();
  if (s.unstored.empty()) return;
  if (Store().Add(s.unstored)) {
    engine::Log::Info(engine::Format("QBLogSender: {0} events kept in memory are stored now", {std::to_string(s.unstored.size())}));
    s.unstored.clear();
    s.storeFailedLogged = false;
  }
}

void Keep(std::vector<QBEventLog> events) {
  SenderState& s = S();
  KeepUnstored();
  if (s.unstored.empty()) {
    engine::FileResult added = Store().Add(events);
    if (added) return;
    if (!s.storeFailedLogged) {
      engine::Log::Error("QBLogSender: cannot store events (" + added.error + "); they wait in memory until the disk takes them");
      s.storeFailedLogged = true;
    }
  }
  for (QBEventLog& e : events) s.unstored.push_back(std::move(e));
}

// The next post: the oldest stored events, then those waiting in memory.
std::vector<QBEventLog> NextPost() {
  SenderState& s = S();
  std::vector<QBEventLog> post = Store().Oldest(s.postEvents, s.postBytes);
  std::size_t bytes = 0;
  for (const QBEventLog& e : post) bytes += EventLogStore::PostBytes(e);
  for (const QBEventLog& e : s.unstored) {
    const std::size_t size = EventLogStore::PostBytes(e);
    if (post.size() >= s.postEvents || (!post.empty() && bytes + size > s.postBytes)) break;
    bytes += size;
    post.push_back(e);
  }
  return post;
}

void Forget(const std::vector<QBEventLog>& post) {
  SenderState& s = S();
  std::vector<std::string> uids;
  uids.reserve(post.size());
  for (const QBEventLog& e : post) uids.push_back(e.uid);
  std::unordered_set<std::string> gone(uids.begin(), uids.end());
  std::erase_if(s.unstored, [&](const QBEventLog& e) { return gone.count(e.uid) > 0; });
  if (engine::FileResult forgotten = Store().Forget(uids); !forgotten) {
    // They are sent again later; the identifier lets the collector drop them.
    engine::Log::Error("QBLogSender: delivered events stay stored (" + forgotten.error + ")");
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

// The post in flight. A routine that ends before the answer (stopped, its
// object destroyed, the engine shutting down) aborts it; its events were
// never taken out of the store, so nothing is lost on the way.
class PostInFlight {
 public:
  explicit PostInFlight(std::shared_ptr<engine::WebRequest> request) : request_(std::move(request)) {}
  PostInFlight(const PostInFlight&) = delete;
  PostInFlight& operator=(const PostInFlight&) = delete;
  ~PostInFlight() {
    if (request_ && !request_->isDone()) request_->Abort();
  }

 private:
  std::shared_ptr<engine::WebRequest> request_;
};

// Marks the one sending pass; cleared however the pass ends.
struct PumpMark {
  PumpMark() { S().pumping = true; }
  ~PumpMark() { S().pumping = false; }
  PumpMark(const PumpMark&) = delete;
  PumpMark& operator=(const PumpMark&) = delete;
};

bool Delivered(const engine::WebRequest& r) {
  // The answer's body is never read: a collector that answered 200 has the
  // events even when the rest of its answer did not arrive.
  return r.responseCode() == 200 &&
         (r.result() == engine::WebRequest::Result::Success || r.result() == engine::WebRequest::Result::ConnectionError);
}

void LogOutcome(const engine::WebRequest& r, const std::vector<QBEventLog>& post) {
  if (!engine::Log::Enabled(engine::LogLevel::Debug)) return;
  const std::string outcome =
      r.result() == engine::WebRequest::Result::Success
          ? std::to_string(r.responseCode())
          : engine::Format("{0} {1} ({2})", {ResultWord(r.result()), std::to_string(r.responseCode()), r.error()});
  engine::Log::Debug(engine::Format("QBLogSender: POST {0} {1} -> {2}", {engine::RedactUrl(r.url()), EventNames(post), outcome}));
}

// Sends the stored events oldest first, one bounded post at a time, until
// none is left or a post fails (the rest waits for the next send).
engine::Routine Pump() {
  PumpMark mark;
  for (;;) {
    KeepUnstored();
    std::vector<QBEventLog> post = NextPost();
    if (post.empty()) co_return;
    auto request = engine::WebRequest::Post(QBSettingAppInfomation::GetEventLogUrl(), QBLogSender::BuildPostBody(S().user, post),
                                            QBLogSender::kContentType);
    if (S().timeoutSeconds > 0) request->SetTimeout(S().timeoutSeconds);
    PostInFlight inFlight(request);
    request->Send();
    auto answered = [request] { return request->isDone(); };
    co_await engine::Until(answered);
    LogOutcome(*request, post);
    SenderState& s = S();
    if (Delivered(*request)) {
      Forget(post);
      continue;
    }
    if (request->responseCode() == 413) {
      if (post.size() == 1) {
        // Even alone it is too large for the collector: left in the queue, it
        // would hold back every later event for ever; it is kept apart instead.
        std::string keptAs;
        engine::FileResult refused = Store().Refuse(post.front(), &keptAs);
        std::erase_if(s.unstored, [&](const QBEventLog& e) { return e.uid == post.front().uid; });
        engine::Log::Error(engine::Format("QBLogSender: the collector refuses the event {0} ({1} bytes) as too large; {2}",
                                          {post.front().name, std::to_string(EventLogStore::PostBytes(post.front())),
                                           refused ? "kept apart as " + keptAs : "it stays in the queue: " + refused.error}));
        if (!refused) co_return;
      } else {
        // Smaller posts for the rest of the run: growing back would meet the
        // same limit again every other post.
        std::size_t bytes = 0;
        for (const QBEventLog& e : post) bytes += EventLogStore::PostBytes(e);
        s.postEvents = std::max<std::size_t>(1, post.size() / 2);
        s.postBytes = std::max<std::size_t>(1, std::min(s.postBytes, bytes) / 2);
        engine::Log::Info(engine::Format("QBLogSender: the collector found a post of {0} events too large; the next carries at most {1}",
                                         {std::to_string(post.size()), std::to_string(s.postEvents)}));
      }
      continue;
    }
    engine::Log::Info(engine::Format("QBLogSender: the post failed ({0}); {1} events kept for the next one",
                                     {request->error().empty() ? "status " + std::to_string(request->responseCode()) : request->error(),
                                      std::to_string(post.size())}));
    co_return;
  }
}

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
  // Stored before it is posted, and forgotten only once the collector
  // answered 200: a kill, a full disk or a collector that never answers
  // loses nothing.
  Keep(std::move(eventLogList));
  if (S().pumping) {
    // One post at a time: the running pass sends these too.
    auto passEnded = [] { return !S().pumping; };
    co_await engine::Until(passEnded);
    co_return;
  }
  co_await Pump();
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
  const PlatformFacts facts = s.platformFacts ? s.platformFacts() : DeviceFacts();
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
        // Would overwrite the event's own name, time or identifier.
        if (key == "event" || key == "time" || key == kUidMember) {
          engine::Log::Warning("QBLogSender: the field \"" + key + "\" of the event " + e.name + " is left out");
          continue;
        }
        entry[key] = ValueJson(value);
      }
    }
    // Last, so that a collector reading the members it knows sees the post as before.
    entry[kUidMember] = e.uid;
    log.push_back(std::move(entry));
  }
  doc["log"] = std::move(log);
  return "data=" + Dump(doc);
}

std::string QBLogSender::FailedEventFilePath() {
  return (fs::path(engine::Application::persistentDataPath()) / kLocalFolder / failedEventLogListFile).string();
}

std::string QBLogSender::StoreFolderPath() {
  return (fs::path(engine::Application::persistentDataPath()) / kLocalFolder / kStoreFolder).string();
}

std::vector<QBEventLog> QBLogSender::ReadFailedEvents() {
  std::vector<QBEventLog> events = Store().All();
  for (const QBEventLog& e : S().unstored) events.push_back(e);
  return events;
}

void QBLogSender::SetPostLimits(std::size_t maxEvents, std::size_t maxBytes) {
  S().postEvents = std::max<std::size_t>(1, maxEvents);
  S().postBytes = std::max<std::size_t>(1, maxBytes);
}

std::size_t QBLogSender::postEventLimit() { return S().postEvents; }

void QBLogSender::SetRequestTimeout(double seconds) { S().timeoutSeconds = seconds; }

void QBLogSender::SetPlatformFacts(std::function<PlatformFacts()> facts) { S().platformFacts = std::move(facts); }

}  // namespace Quorbel::Util
