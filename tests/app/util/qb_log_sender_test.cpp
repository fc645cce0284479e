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
      "pu": "y"
    },
    {
      "event": "patcher_event",
      "time": "2024-03-10 15:20:00",
      "event_id": "12",
      "button": "ok",
      "tries": 3
    },
    {
      "event": "ubid",
      "time": "2024-03-10 15:20:00"
    }
  ]
})";

std::vector<QBEventLog> ThreeEvents() {
  return {QBEventLog("start_app", EventData{{"pu", "y"}}),
          QBEventLog("patcher_event", EventData{{"event_id", "12"}, {"button", "ok"}, {"tries", 3}}),
          QBEventLog("ubid")};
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
  EXPECT_FALSE(fs::exists(FailedFile()));
  // Every post is logged at debug level with where it went, what and the answer.
  EXPECT_TRUE(log().Contains("QBLogSender: POST " + server.base() + "/q.php [start_app, patcher_event, ubid] -> 200"));
}

TEST_F(SenderTest, AFailedPostIsStoredAndTravelsAfterTheNextPostsOwnEvent) {
  struct Case {
    const char* secondFault;  // the fault in force for the second post
    bool storedAgain;
  };
  const Case cases[] = {{"none", false}, {"status:503", true}};
  for (const Case& c : cases) {
    fs::remove(FailedFile());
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
    EXPECT_EQ(LoggedNames(posts[1]), (std::vector<std::string>{"moreapps_btn", "start_app", "patcher_event", "ubid"}));
    json log = BodyJson(posts[1])["log"];
    EXPECT_EQ(log[0]["time"], "2024-03-10 15:25:00");
    EXPECT_EQ(log[1]["time"], "2024-03-10 15:20:00");  // resent events keep their time
    EXPECT_EQ(log[2]["tries"], 3);
    EXPECT_EQ(fs::exists(FailedFile()), c.storedAgain) << c.secondFault;
    if (c.storedAgain) {
      EXPECT_EQ(StoredNames(), (std::vector<std::string>{"moreapps_btn", "start_app", "patcher_event", "ubid"}));
    }
    Clock::SetNow([] { return Clock::LocalDateTime(2024, 3, 10, 15, 20, 0); });
  }
}

TEST_F(SenderTest, TheStoredFileIsIndentedWithNameTimeAndData) {
  PointAt("http://127.0.0.1:1");  // nothing listens there: the post fails at once
  ASSERT_TRUE(SendAndWait("start_app", EventData{{"pu", "y"}}));
  ASSERT_TRUE(SendAndWait("ubid"));
  EXPECT_EQ(ReadWhole(FailedFile()), R"({
  "failed_event": [
    {
      "name": "ubid",
      "time": "2024-03-10 15:20:00",
      "data": null
    },
    {
      "name": "start_app",
      "time": "2024-03-10 15:20:00",
      "data": {
        "pu": "y"
      }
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
      if (entry.path().filename().string().starts_with("send_failed_event.json.corrupt-")) aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u) << text;
    EXPECT_EQ(ReadWhole(aside[0]), text);
    EXPECT_TRUE(log().Contains("was unreadable")) << text;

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

TEST_F(SenderTest, TwoPostsThatFailTogetherBothKeepTheirEvents) {
  StartServer();
  Fault("/q.php=delay:300,status:500");
  // The second starts while the first is in flight; the first to fail must
  // not have its events overwritten by the second.
  engine::RoutineHandle first = Send("start_app", EventData{{"pu", "y"}});
  StepFrames(1);
  engine::RoutineHandle second = Send("ubid");
  ASSERT_TRUE(RunUntilEnded({first, second}));
  std::vector<std::string> stored = StoredNames();
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, (std::vector<std::string>{"start_app", "ubid"}));
  EXPECT_EQ(Posts().size(), 2u);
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
  EXPECT_FALSE(fs::exists(FailedFile()));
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

TEST_F(SenderTest, DataKeysNamedEventOrTimeAreLeftOut) {
  QBLogSender::SetUserData();
  const std::string body = QBLogSender::BuildPostBody(
      QBLogSender::userData(), {QBEventLog("x", EventData{{"event", "y"}, {"time", "z"}, {"k", "v"}})});
  json log = json::parse(body.substr(5))["log"];
  EXPECT_EQ(log[0], json({{"event", "x"}, {"time", "2024-03-10 15:20:00"}, {"k", "v"}}));
  EXPECT_TRUE(this->log().Contains("the field \"event\" of the event x is left out"));
}

}  // namespace
}  // namespace Quorbel::Util
