// The event-log sender against the bundled content server, run as a child
// process: what the collector receives byte for byte, the failed-event file
// and its resending, muting, and the failures that must not lose events (a file
// that does not parse, two failed posts at once, a send stopped on the way).
#include "app/util/qb_log_sender.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "app/util/event_log_store.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/server_settings.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/data/resources.h"
#include "engine/net/web_request.h"
#include "engine/net/web_request_system.h"
#include "tests/support/engine_harness.h"

extern char** environ;

namespace Quorbel::Util {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kShippedRecord = fs::path(__FILE__).parent_path() / "../../../assets/QBSettingAppInfo.json";

// One run of tidelet-content-server, stopped by its process id.
class ServerProcess {
 public:
  ~ServerProcess() { Stop(); }

  /// Starts the program and reads the port from its "listening on" line.
  bool Start(const std::vector<std::string>& args = {}) {
#ifdef TIDELET_CONTENT_SERVER_EXE
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> all = {TIDELET_CONTENT_SERVER_EXE, "--port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
      close(out[0]);
      pid_ = -1;
      return false;
    }
    std::string line;
    char c = 0;
    while (true) {
      pollfd ready{out[0], POLLIN, 0};
      if (poll(&ready, 1, 10000) <= 0 || read(out[0], &c, 1) != 1 || c == '\n') break;
      line.push_back(c);
    }
    close(out[0]);
    std::smatch match;
    static const std::regex kListening(R"(^listening on 127\.0\.0\.1:(\d+)$)");
    if (std::regex_match(line, match, kListening)) port_ = std::stoi(match[1]);
    return port_ > 0;
#else
    ADD_FAILURE() << "this build did not name the content server program (tests/e2e/CMakeLists.txt)";
    return false;
#endif
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// Web requests move on once a frame, as the runtime does it.
class PollRequests : public engine::System {
 public:
  void Input() override { engine::WebRequestSystem::Instance().Poll(); }
};

std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SenderTest : public engine::testing::EngineTest {
 protected:
  ServerProcess server;
  PollRequests poll;
  engine::Component* owner = nullptr;
  std::optional<std::string> oldTz;

  void SetUp() override {
    for (const char* name : {"TIDELET_SERVER", "TIDELET_EVENT_LOG_SERVER", "TIDELET_CONTENT_SERVER"}) unsetenv(name);
    if (const char* tz = std::getenv("TZ")) oldTz = tz;
    setenv("TZ", "KST-9", 1);  // a fixed zone without a time-zone database: UTC+9
    tzset();
    Clock::SetNow([] { return Clock::LocalDateTime(2024, 3, 10, 15, 20, 0); });
    QBLogSender::SetPlatformFacts([] { return QBLogSender::PlatformFacts{"6.1.0", "device-1", "Test Tablet"}; });
    engine::Application::SetSystemLanguageCode("ko");
    engine::Application::SetSystemCountryCode("KR");
    engine::Screen::SetSize(2048, 1536);
    QBProjectAppSettings::RegisterLoader();
    UseRecord();
    engine().AddSystem(&poll);
    owner = engine::GameObject::Create("sender")->AddComponent<engine::Component>();
  }

  void TearDown() override {
    engine().RemoveSystem(&poll);
    engine::Resources::Clear();
    if (oldTz) setenv("TZ", oldTz->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

  void UseRecord(const json& changes = json::object()) {
    std::ifstream in(kShippedRecord);
    json record = json::parse(in);
    record.update(changes);
    const fs::path assets = harness.dataDir() / "assets";
    fs::create_directories(assets);
    std::ofstream(assets / "QBSettingAppInfo.json") << record.dump(2);
    engine::Resources::SetRoots({assets.string()});
    engine::Resources::UnloadUnusedAssets();  // the record read before is cached
    QBSettingAppInfomation::Reload();
  }

  // The collector at `base` through the same override the app's --server uses.
  void PointAt(const std::string& base) {
    ServerSettings::CommandLine flags;
    flags.server = base;
    ServerSettings::SetCommandLine(flags);
    QBSettingAppInfomation::Reload();
  }

  void StartServer() {
    ASSERT_TRUE(server.Start());
    PointAt(server.base());
  }

  engine::RoutineHandle Send(std::string name, std::optional<EventData> data = std::nullopt) {
    return owner->StartRoutine(QBLogSender::SendEventLog(std::move(name), std::move(data)));
  }

  // Runs frames until every routine has ended (false after 10 s of wall time).
  bool RunUntilEnded(std::vector<engine::RoutineHandle> handles) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto running = [&] {
      for (auto& h : handles)
        if (h.IsRunning()) return true;
      return false;
    };
    while (running()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      StepFrames(1);
      engine::WebRequestSystem::Instance().WaitAndPoll(5);
    }
    return true;
  }

  bool SendAndWait(std::string name, std::optional<EventData> data = std::nullopt) {
    return RunUntilEnded({Send(std::move(name), std::move(data))});
  }

  std::shared_ptr<engine::WebRequest> Control(std::shared_ptr<engine::WebRequest> request) {
    request->Send();
    EXPECT_TRUE(engine::WebRequestSystem::Instance().WaitFor(*request, 10000));
    return request;
  }

  void Fault(const std::string& line) {
    auto r = Control(engine::WebRequest::Post(server.base() + "/_control/fault", line, "text/plain"));
    ASSERT_EQ(r->responseCode(), 200) << r->text();
  }

  // What the collector kept, oldest first.
  json Posts() {
    auto r = Control(engine::WebRequest::Get(server.base() + "/_control/posts?path=/q.php"));
    return json::parse(r->text());
  }

  static json BodyJson(const json& post) {
    const std::string body = post["body"].get<std::string>();
    EXPECT_EQ(body.rfind("data=", 0), 0u);
    return json::parse(body.substr(5));
  }

  static std::vector<std::string> LoggedNames(const json& post) {
    std::vector<std::string> names;
    const json body = BodyJson(post);
    for (const json& entry : body["log"]) names.push_back(entry["event"]);
    return names;
  }

  static std::vector<std::string> StoredNames() {
    std::vector<std::string> names;
    for (const QBEventLog& e : QBLogSender::ReadFailedEvents()) names.push_back(e.name);
    return names;
  }

  fs::path FailedFile() const { return QBLogSender::FailedEventFilePath(); }
};

// The body with the facts of the platform put in; everything else is literal.
constexpr const char* kBodyPattern = R"(data={
  "cms_id": "{0}",
  "lang": "ko",
  "country": "kr",
  "timezone": 32400,
  "os": "{1}",
  "os_ver": "6.1.0",
  "id": "device-1",
  "device": "Test Tablet",
  "app_ver": "1.0.0",
  "app_id": "{2}",
  "variant": {3},
  "log": [
    {
      "event": "start_app",
      "time": "2024-03-10 15:20:00",
      "pu": "y",
      "log_uid": "u1"
    },
    {
      "event": "patcher_event",
      "time": "2024-03-10 15:20:00",
      "event_id": "12",
      "button": "ok",
      "tries": 3,
      "log_uid": "u2"
    },
    {
      "event": "ubid",
      "time": "2024-03-10 15:20:00",
      "log_uid": "u3"
    }
  ]
})";

std::vector<QBEventLog> ThreeEvents() {
  const std::string now = "2024-03-10 15:20:00";
  return {QBEventLog("start_app", now, EventData{{"pu", "y"}}, "u1"),
          QBEventLog("patcher_event", now, EventData{{"event_id", "12"}, {"button", "ok"}, {"tries", 3}}, "u2"),
          QBEventLog("ubid", now, std::nullopt, "u3")};
}

TEST_F(SenderTest, TheBodyCarriesTheFactsInOrderAndEachEventsFields) {
  struct Case {
    engine::RuntimePlatform platform;
    int width, height;
    const char* cmsId;
    const char* os;
    const char* appId;
    const char* variant;
  };
  const Case cases[] = {
      {engine::RuntimePlatform::LinuxPlayer, 2048, 1536, "net.quorbel.tideletplay", "LinuxPlayer", "6470000001", "null"},
      {engine::RuntimePlatform::Android, 2048, 1536, "net.quorbel.tideletplay", "android", "net.quorbel.tideletplay",
       "\"galtab\""},
      {engine::RuntimePlatform::Android, 2400, 1080, "net.quorbel.tideletplay", "android", "net.quorbel.tideletplay",
       "\"gals\""},
      {engine::RuntimePlatform::IPhonePlayer, 2048, 1536, "net.quorbel.tideletplay", "iOS", "6470000001", "\"ipad\""},
      {engine::RuntimePlatform::IPhonePlayer, 2400, 1080, "net.quorbel.tideletplay", "iOS", "6470000001", "\"iphone\""},
  };
  for (const Case& c : cases) {
    engine::ClassState::ResetAll();  // the facts and the device type are decided once per process
    engine::Application::SetSystemLanguageCode("ko");
    engine::Application::SetSystemCountryCode("KR");
    QBLogSender::SetPlatformFacts([] { return QBLogSender::PlatformFacts{"6.1.0", "device-1", "Test Tablet"}; });
    Clock::SetNow([] { return Clock::LocalDateTime(2024, 3, 10, 15, 20, 0); });
    engine::Application::SetPlatform(c.platform);
    engine::Screen::SetSize(c.width, c.height);
    QBLogSender::SetUserData();
    EXPECT_EQ(QBLogSender::BuildPostBody(QBLogSender::userData(), ThreeEvents()),
              engine::Format(kBodyPattern, {c.cmsId, c.os, c.appId, c.variant}))
        << c.os << " " << c.width << " x " << c.height;
  }
}

TEST_F(SenderTest, TheCollectorReceivesTheFormPostByteForByte) {
  StartServer();
  ASSERT_TRUE(RunUntilEnded({owner->StartRoutine(QBLogSender::SendEventLog(ThreeEvents()))}));
  json posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["status"], 200);
  EXPECT_EQ(posts[0]["headers"]["Content-Type"], "application/x-www-form-urlencoded");
  EXPECT_EQ(posts[0]["body"], engine::Format(kBodyPattern, {"net.quorbel.tideletplay", "LinuxPlayer", "6470000001", "null"}));
  EXPECT_TRUE(QBLogSender::ReadFailedEvents().empty());
  // Every post is logged at debug level with where it went, what and the answer.
  EXPECT_TRUE(log().Contains("QBLogSender: POST " + server.base() + "/q.php [start_app, patcher_event, ubid] -> 200"));
}

// Stored events are older than a new one, so they go first: oldest first.
TEST_F(SenderTest, AFailedPostIsStoredAndTravelsBeforeTheNextPostsOwnEvent) {
  struct Case {
    const char* secondFault;  // the fault in force for the second post
    bool storedAgain;
  };
  const Case cases[] = {{"none", false}, {"status:503", true}};
  for (const Case& c : cases) {
    fs::remove_all(QBLogSender::StoreFolderPath());
    engine::ClassState::ResetAll();
    QBLogSender::SetPlatformFacts([] { return QBLogSender::PlatformFacts{"6.1.0", "device-1", "Test Tablet"}; });
    UseRecord();
    server.Stop();
    StartServer();
    Fault("/q.php=status:500");
    ASSERT_TRUE(RunUntilEnded({owner->StartRoutine(QBLogSender::SendEventLog(ThreeEvents()))}));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"start_app", "patcher_event", "ubid"}));
    EXPECT_EQ(QBLogSender::ReadFailedEvents(), ThreeEvents());  // fields and times as they were made

    Clock::SetNow([] { return Clock::LocalDateTime(2024, 3, 10, 15, 25, 0); });
    Fault(std::string("/q.php=") + c.secondFault);
    ASSERT_TRUE(SendAndWait("moreapps_btn"));
    json posts = Posts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(LoggedNames(posts[1]), (std::vector<std::string>{"start_app", "patcher_event", "ubid", "moreapps_btn"}));
    json log = BodyJson(posts[1])["log"];
    EXPECT_EQ(log[3]["time"], "2024-03-10 15:25:00");
    EXPECT_EQ(log[0]["time"], "2024-03-10 15:20:00");  // resent events keep their time
    EXPECT_EQ(log[0]["log_uid"], "u1");                 // and their identifier
    EXPECT_EQ(log[1]["tries"], 3);
    if (c.storedAgain) {
      EXPECT_EQ(StoredNames(), (std::vector<std::string>{"start_app", "patcher_event", "ubid", "moreapps_btn"}));
    } else {
      EXPECT_TRUE(StoredNames().empty());
    }
    Clock::SetNow([] { return Clock::LocalDateTime(2024, 3, 10, 15, 20, 0); });
  }
}

TEST_F(SenderTest, TheStoredFileIsIndentedWithNameTimeAndData) {
  PointAt("http://127.0.0.1:1");  // nothing listens there: the post fails at once
  ASSERT_TRUE(SendAndWait("start_app", EventData{{"pu", "y"}}));
  ASSERT_TRUE(SendAndWait("ubid"));
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(QBLogSender::StoreFolderPath())) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename(), "000000000001.json");
  static const std::regex kUid(R"("uid": "[0-9a-f]{32}")");
  EXPECT_EQ(std::regex_replace(ReadWhole(files[0]), kUid, R"("uid": "U")"), R"({
  "failed_event": [
    {
      "name": "start_app",
      "time": "2024-03-10 15:20:00",
      "data": {
        "pu": "y"
      },
      "uid": "U"
    },
    {
      "name": "ubid",
      "time": "2024-03-10 15:20:00",
      "data": null,
      "uid": "U"
    }
  ]
})");
}

TEST_F(SenderTest, AMutedLogPostsAndStoresNothingButGathersTheFacts) {
  StartServer();
  UseRecord({{"MuteEventLog", true}});
  ASSERT_TRUE(SendAndWait("start_app", EventData{{"pu", "y"}}));
  EXPECT_TRUE(QBLogSender::isUserDataSetted());
  EXPECT_EQ(QBLogSender::userData().lang, "ko");
  EXPECT_EQ(QBLogSender::userData().cms_id, "net.quorbel.tideletplay");
  EXPECT_TRUE(Posts().empty());
  EXPECT_FALSE(fs::exists(FailedFile()));
  EXPECT_FALSE(fs::exists(FailedFile().parent_path()));
}

TEST_F(SenderTest, TheFactsAreGatheredOncePerProcess) {
  StartServer();
  ASSERT_TRUE(SendAndWait("start_app"));
  engine::Application::SetSystemLanguageCode("ja");
  ASSERT_TRUE(SendAndWait("ubid"));
  json posts = Posts();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(BodyJson(posts[1])["lang"], "ko");
}

// A failed-event file of the single-file form is taken over at the first
// send; a damaged one is kept aside with what could be read of it taken over.
TEST_F(SenderTest, AnUnreadableFileIsKeptAsideAndSendingGoesOn) {
  const char* contents[] = {
      "{\"failed_event\": [",                                      // cut off
      "{\"failed\": []}",                                          // not the file's shape
      R"({"failed_event": [{"name": "a", "time": "t", "data": 5}]})",  // an event of the wrong shape
      R"({"failed_event": [{"name": "a", "time": "t", "data": {"x": 1.5}}]})",
      R"({"failed_event": [{"name": "a", "time": "t", "data": {"x": 18446744073709551615}}]})",  // past a long long
  };
  const std::string deep = "{\"failed_event\": " + std::string(200, '[') + std::string(200, ']') + "}";
  StartServer();
  std::vector<std::string> texts(std::begin(contents), std::end(contents));
  texts.push_back(deep);
  for (const std::string& text : texts) {
    fs::remove_all(FailedFile().parent_path());
    engine::ClassState::ResetAll();  // the take-over is once per process
    QBLogSender::SetPlatformFacts([] { return QBLogSender::PlatformFacts{"6.1.0", "device-1", "Test Tablet"}; });
    UseRecord();
    PointAt(server.base());
    fs::create_directories(FailedFile().parent_path());
    std::ofstream(FailedFile()) << text;
    const size_t before = Posts().size();

    ASSERT_TRUE(SendAndWait("start_app"));
    json posts = Posts();
    ASSERT_EQ(posts.size(), before + 1) << text;
    EXPECT_EQ(LoggedNames(posts.back()), std::vector<std::string>{"start_app"}) << text;
    EXPECT_FALSE(fs::exists(FailedFile())) << text;
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(FailedFile().parent_path()))
      if (entry.path().filename().string().starts_with("send_failed_event.json.bad-")) aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u) << text;
    EXPECT_EQ(ReadWhole(aside[0]), text);
    EXPECT_TRUE(log().Contains("was damaged")) << text;

    ASSERT_TRUE(SendAndWait("ubid"));  // and the next send is not held back either
    EXPECT_EQ(Posts().size(), before + 2) << text;
  }
}

TEST_F(SenderTest, AnEmptyFileIsLeftAloneAndOverwrittenByTheNextFailure) {
  PointAt("http://127.0.0.1:1");
  fs::create_directories(FailedFile().parent_path());
  std::ofstream(FailedFile()).close();
  ASSERT_TRUE(SendAndWait("ubid"));
  EXPECT_EQ(StoredNames(), std::vector<std::string>{"ubid"});
}

TEST_F(SenderTest, ASendDuringAPostWaitsAndBothKeepTheirEventsWhenItFails) {
  StartServer();
  Fault("/q.php=delay:300,status:500");
  // The second starts while the first is in flight: one post at a time, so it
  // waits for that pass, which fails; both events stay stored.
  engine::RoutineHandle first = Send("start_app", EventData{{"pu", "y"}});
  StepFrames(1);
  engine::RoutineHandle second = Send("ubid");
  ASSERT_TRUE(RunUntilEnded({first, second}));
  std::vector<std::string> stored = StoredNames();
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, (std::vector<std::string>{"start_app", "ubid"}));
  EXPECT_EQ(Posts().size(), 1u);
}

TEST_F(SenderTest, ASendStoppedBeforeTheAnswerKeepsItsEvents) {
  StartServer();
  Fault("/q.php=delay:5000");
  engine::RoutineHandle send = Send("patcher_update", EventData{{"button", "ok"}});
  for (int i = 0; i < 5; ++i) {
    StepFrames(1);
    engine::WebRequestSystem::Instance().WaitAndPoll(5);
  }
  ASSERT_TRUE(send.IsRunning());
  engine::DestroyImmediate(owner->gameObject());  // its routines end with it, at the next pass
  EXPECT_FALSE(send.IsRunning());
  StepFrames(1);
  EXPECT_EQ(StoredNames(), std::vector<std::string>{"patcher_update"});
  EXPECT_EQ(engine::WebRequestSystem::Instance().ActiveCount(), 0);  // the post was aborted, not left running
}

TEST_F(SenderTest, AnAnswerOf200WhoseBodyIsCutStillCountsAsDelivered) {
  StartServer();
  Fault("/q.php=body-cut:0");
  ASSERT_TRUE(SendAndWait("start_app"));
  EXPECT_TRUE(StoredNames().empty());
  json posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["status"], 200);
}

TEST_F(SenderTest, ACollectorThatDoesNotAnswerInTimeCountsAsFailed) {
  StartServer();
  QBLogSender::SetRequestTimeout(0.5);
  Fault("/q.php=delay:3000");
  ASSERT_TRUE(SendAndWait("start_app"));
  EXPECT_EQ(StoredNames(), std::vector<std::string>{"start_app"});
  EXPECT_TRUE(log().Contains("timed out"));
}

TEST_F(SenderTest, TheDesktopsIdentifierIsMadeOnceAndKeptAcrossRuns) {
  QBLogSender::SetPlatformFacts(nullptr);
  QBLogSender::SetUserData();
  const std::string id = QBLogSender::userData().id;
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
  engine::ClassState::ResetAll();  // the next run: only what was stored is left
  QBLogSender::SetUserData();
  EXPECT_EQ(QBLogSender::userData().id, id);
}

TEST_F(SenderTest, DataKeysNamedEventTimeOrLogUidAreLeftOut) {
  QBLogSender::SetUserData();
  const std::string body = QBLogSender::BuildPostBody(
      QBLogSender::userData(),
      {QBEventLog("x", "2024-03-10 15:20:00", EventData{{"event", "y"}, {"time", "z"}, {"log_uid", "w"}, {"k", "v"}}, "u")});
  json log = json::parse(body.substr(5))["log"];
  EXPECT_EQ(log[0], json({{"event", "x"}, {"time", "2024-03-10 15:20:00"}, {"k", "v"}, {"log_uid", "u"}}));
  EXPECT_TRUE(this->log().Contains("the field \"event\" of the event x is left out"));
}

// A backlog goes out oldest first, one bounded post at a time; a collector
// that refuses a post as too large (413) gets half as many events next.
TEST_F(SenderTest, ABacklogIsSplitIntoBoundedPostsInOrder) {
  struct Case {
    const char* name;
    int stored;
    int acceptEvents;  // the collector refuses bodies larger than this many events (0: any)
    // (events, status) of each post, in order; the send's own event is the
    // newest and rides in the last post.
    std::vector<std::pair<int, int>> posts;
  };
  const Case cases[] = {
      {"1,200 in three posts", 1200, 0, {{500, 200}, {500, 200}, {201, 200}}},
      {"a 413 halves the next post", 1200, 300, {{500, 413}, {250, 200}, {250, 200}, {250, 200}, {250, 200}, {201, 200}}},
      {"halved twice", 300, 130, {{301, 413}, {150, 413}, {75, 200}, {75, 200}, {75, 200}, {75, 200}, {1, 200}}},
  };
  auto event = [](int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%05d", n);  // one width: every event the same size
    return QBEventLog("backlog", "2024-03-10 15:20:00", EventData{{"n", std::string(text)}});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::ClassState::ResetAll();
    QBLogSender::SetPlatformFacts([] { return QBLogSender::PlatformFacts{"6.1.0", "device-1", "Test Tablet"}; });
    UseRecord();
    server.Stop();
    StartServer();
    fs::remove_all(QBLogSender::StoreFolderPath());
    std::vector<QBEventLog> backlog;
    for (int i = 0; i < c.stored; ++i) backlog.push_back(event(i));
    EventLogStore store(QBLogSender::StoreFolderPath());
    ASSERT_TRUE(store.Add(backlog));
    if (c.acceptEvents > 0) {
      QBLogSender::SetUserData();
      const std::vector<QBEventLog> fits(backlog.begin(), backlog.begin() + c.acceptEvents);
      Fault("/q.php=max-body:" + std::to_string(QBLogSender::BuildPostBody(QBLogSender::userData(), fits).size()));
    }
    ASSERT_TRUE(RunUntilEnded({owner->StartRoutine(QBLogSender::SendEventLog(event(c.stored)))}));
    json posts = Posts();
    std::string seen;
    for (const json& post : posts) seen += std::to_string(BodyJson(post)["log"].size()) + "/" + post["status"].dump() + " ";
    ASSERT_EQ(posts.size(), c.posts.size()) << seen;
    std::vector<std::string> delivered;
    for (size_t i = 0; i < posts.size(); ++i) {
      const json log = BodyJson(posts[i])["log"];
      EXPECT_EQ(static_cast<int>(log.size()), c.posts[i].first) << "post " << i;
      EXPECT_EQ(posts[i]["status"], c.posts[i].second) << "post " << i;
      if (posts[i]["status"] == 200)
        for (const json& e : log) delivered.push_back(e["n"]);
    }
    ASSERT_EQ(delivered.size(), static_cast<size_t>(c.stored + 1));
    EXPECT_TRUE(std::is_sorted(delivered.begin(), delivered.end())) << "oldest first, each once";
    EXPECT_TRUE(StoredNames().empty());
  }
}

TEST_F(SenderTest, AnEventTooLargeEvenAloneIsKeptApartAndTheQueueMovesOn) {
  StartServer();
  QBLogSender::SetUserData();
  Fault("/q.php=max-body:2000");
  EventLogStore store(QBLogSender::StoreFolderPath());
  ASSERT_TRUE(store.Add({QBEventLog("huge", "2024-03-10 15:20:00", EventData{{"text", std::string(5000, 'x')}})}));
  ASSERT_TRUE(SendAndWait("ubid"));
  json posts = Posts();
  ASSERT_EQ(posts.size(), 3u);  // both (413), the huge one alone (413), then ubid
  EXPECT_EQ(LoggedNames(posts[2]), std::vector<std::string>{"ubid"});
  EXPECT_EQ(posts[2]["status"], 200);
  EXPECT_TRUE(StoredNames().empty());
  EXPECT_TRUE(log().Contains("refuses the event huge"));
  // Kept apart, not lost, and not in the queue any more.
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(QBLogSender::StoreFolderPath() + "_refused"))
    kept += ReadWhole(entry.path()).find(std::string(5000, 'x')) != std::string::npos;
  EXPECT_EQ(kept, 1);
}

TEST_F(SenderTest, AFailureMidBacklogStopsThePassAndKeepsTheRest) {
  StartServer();
  EventLogStore store(QBLogSender::StoreFolderPath());
  std::vector<QBEventLog> backlog(700, QBEventLog("old", "2024-03-10 15:00:00", std::nullopt));
  for (QBEventLog& e : backlog) e.uid = QBEventLog::NewUid();
  ASSERT_TRUE(store.Add(backlog));
  // The second post fails: the first one's 500 events are gone, the other 201 wait.
  Fault("/q.php=max-body:" + std::to_string(1 << 30));
  engine::RoutineHandle send = Send("ubid");
  // Up to a minute: on a loaded machine the first post can take seconds, and switching the fault
  // before it is recorded would fail the first post instead of the second.
  for (int i = 0; i < 12000 && Posts().empty(); ++i) {
    StepFrames(1);
    engine::WebRequestSystem::Instance().WaitAndPoll(5);
  }
  ASSERT_FALSE(Posts().empty()) << "the first post never reached the collector";
  Fault("/q.php=status:503");
  ASSERT_TRUE(RunUntilEnded({send}));
  json posts = Posts();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0]["status"], 200);
  EXPECT_EQ(posts[1]["status"], 503);
  EXPECT_EQ(StoredNames().size(), 201u);
  EXPECT_EQ(StoredNames().back(), "ubid");
}

}  // namespace
}  // namespace Quorbel::Util
