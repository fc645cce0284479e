// The fault run of the event log: events are sent while the collector is
// healthy, down, answering 500, too slow, cutting its answer short and
// resetting the connection, several at once in each phase. At the end every
// event made has reached the collector exactly once (a kept post answered
// 200) or is still in the failed-event file, never both and never neither.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "app/util/qb_log_sender.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/server_settings.h"
#include "content_server.h"
#include "fault_plan.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/resources.h"
#include "engine/net/web_request_system.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class PollRequests : public engine::System {
 public:
  void Input() override { engine::WebRequestSystem::Instance().Poll(); }
};

class EventLogFaultRun : public engine::testing::EngineTest {
 protected:
  PollRequests poll;
  std::unique_ptr<tools::ContentServer> server;
  int port = 0;
  fs::path postLog;
  engine::Component* owner = nullptr;
  long long next = 0;  // the number of the next event made

  void SetUp() override {
    postLog = harness.dataDir() / "posts.jsonl";
    QBProjectAppSettings::RegisterLoader();
    engine::Resources::SetRoots({(fs::path(__FILE__).parent_path() / "../../assets").string()});
    QBLogSender::SetPlatformFacts([] { return QBLogSender::PlatformFacts{"6.1.0", "fault-run", "Test"}; });
    // A collector that has not answered within 2 s counts as failed.
    QBLogSender::SetRequestTimeout(2.0);
    engine().AddSystem(&poll);
    owner = engine::GameObject::Create("sender")->AddComponent<engine::Component>();
    StartServer();
    ServerSettings::CommandLine flags;
    flags.server = "http://127.0.0.1:" + std::to_string(port);
    ServerSettings::SetCommandLine(flags);
    QBSettingAppInfomation::Reload();
  }

  void TearDown() override {
    StopServer();
    engine().RemoveSystem(&poll);
    engine::Resources::Clear();
  }

  // Every instance appends what it kept to the same file, so the posts of a
  // server that was stopped on the way are still counted.
  void StartServer() {
    tools::ContentServerOptions options;
    options.port = port;
    options.logFile = postLog.string();
    server = std::make_unique<tools::ContentServer>(options);
    std::string error;
    ASSERT_TRUE(server->Start(error)) << error;
    port = server->port();
  }

  // Ends delayed answers without keeping them, as a collector that went away would.
  void StopServer() {
    if (server) server->Stop();
    server.reset();
  }

  void SetFault(const std::string& fault) {
    std::string error;
    ASSERT_TRUE(server->faults().Apply("/q.php=" + fault, error)) << error;
  }

  // Makes `count` events at once and runs until every send has ended.
  void SendTogether(int count) {
    std::vector<engine::RoutineHandle> sends;
    for (int i = 0; i < count; ++i)
      sends.push_back(owner->StartRoutine(QBLogSender::SendEventLog("fault_run", EventData{{"n", next++}})));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto running = [&] {
      for (const auto& s : sends)
        if (s.IsRunning()) return true;
      return false;
    };
    while (running()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "sends did not end";
      StepFrames(1);
      engine::WebRequestSystem::Instance().WaitAndPoll(5);
    }
  }

  // How often each event reached the collector in a post it answered with 200.
  std::map<long long, int> Delivered() const {
    std::map<long long, int> count;
    std::ifstream in(postLog);
    std::string line;
    while (std::getline(in, line)) {
      json post = json::parse(line);
      if (post["path"] != "/q.php" || post["status"] != 200) continue;
      const std::string body = post["body"];
      const json form = json::parse(body.substr(std::string_view("data=").size()));
      for (const json& event : form["log"]) ++count[event["n"].get<long long>()];
    }
    return count;
  }

  static std::set<long long> Stored() {
    std::set<long long> numbers;
    for (const QBEventLog& e : QBLogSender::ReadFailedEvents()) {
      EXPECT_TRUE(e.data && e.data->size() == 1) << e.name;
      if (e.data && !e.data->empty()) numbers.insert(std::get<long long>(e.data->front().second));
    }
    return numbers;
  }
};

TEST_F(EventLogFaultRun, NoEventIsLostOrCountedTwiceUnderAnyFault) {
  SendTogether(2);  // healthy

  StopServer();  // down
  SendTogether(3);
  EXPECT_EQ(Stored().size(), 3u);
  StartServer();

  SetFault("status:500");
  SendTogether(3);
  EXPECT_EQ(Stored().size(), 6u);

  SetFault("delay:10000");  // slower than the sender waits
  SendTogether(3);
  EXPECT_EQ(Stored().size(), 9u);
  StopServer();
  StartServer();

  SetFault("body-cut:0");  // answered 200, the rest of the answer cut off: delivered
  SendTogether(2);
  EXPECT_TRUE(Stored().empty());

  SetFault("close");  // the connection reset before any answer
  SendTogether(3);
  EXPECT_EQ(Stored().size(), 3u);

  SetFault("none");
  SendTogether(1);
  EXPECT_TRUE(Stored().empty());

  SetFault("status:500");  // what fails last stays in the file
  SendTogether(2);

  const std::map<long long, int> delivered = Delivered();
  const std::set<long long> stored = Stored();
  EXPECT_EQ(stored, (std::set<long long>{next - 2, next - 1}));
  for (long long n = 0; n < next; ++n) {
    const int times = delivered.count(n) ? delivered.at(n) : 0;
    const bool inFile = stored.count(n) > 0;
    EXPECT_TRUE((times == 1 && !inFile) || (times == 0 && inFile))
        << "event " << n << ": delivered " << times << " times, " << (inFile ? "" : "not ") << "in the file";
  }
  EXPECT_EQ(delivered.size() + stored.size(), static_cast<size_t>(next));
}

}  // namespace
}  // namespace Quorbel::Util
