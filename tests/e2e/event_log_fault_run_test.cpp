// The fault run of the event log: events are made while the collector is
// healthy, down, answering 500, answering after the sender gave up, answering
// after the app quit, cutting its answer short, resetting the connection,
// hanging while the app is killed with SIGKILL, and while the disk is full.
// Then a healthy collector takes the rest. For each phase the run prints a
// row: events made, delivered, lost (must be 0), posted again (in a post
// the collector had recorded but whose answer the app never saw) and
// delivered twice, as the collector counts after dropping repeats by their
// "log_uid" (must be 0).
//
// The full disk is a 1 MiB tmpfs holding the data folder when the test may
// mount one (it runs as root); elsewhere the file module's fault seam plays
// ENOSPC, and the run says which.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "app/util/qb_log_sender.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/server_settings.h"
#include "content_server.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/engine.h"
#include "engine/core/file_io.h"
#include "engine/core/game_object.h"
#include "engine/data/resources.h"
#include "engine/net/web_request_system.h"
#include "fault_plan.h"
#include "post_log.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class PollRequests : public engine::System {
 public:
  void Input() override { engine::WebRequestSystem::Instance().Poll(); }
};

struct Phase {
  std::string name;
  std::vector<long long> events;  // the numbers of the events made in it
};

class EventLogFaultRun : public engine::testing::EngineTest {
 protected:
  PollRequests poll;
  std::unique_ptr<tools::ContentServer> server;
  int port = 0;
  fs::path postLog;
  fs::path dataDir;
  bool tmpfs = false;
  engine::Component* owner = nullptr;
  long long next = 0;  // the number of the next event made

  void SetUp() override {
    postLog = harness.dataDir() / "posts.jsonl";
    // The data folder on a small file system of its own, so that it can be filled.
    dataDir = harness.dataDir() / "small-disk";
    fs::create_directories(dataDir);
    tmpfs = ::geteuid() == 0 && ::mount("tmpfs", dataDir.c_str(), "tmpfs", 0, "size=1m") == 0;
    engine().AddSystem(&poll);
    StartServer();
    NewRun();
  }

  void TearDown() override {
    engine::FileIO::FailStepForTesting("", 0);
    StopServer();
    engine().RemoveSystem(&poll);
    engine::Resources::Clear();
    if (tmpfs) ::umount2(dataDir.c_str(), MNT_DETACH);
  }

  // What a new launch of the app starts from: nothing but the data folder.
  void NewRun() {
    engine::ClassState::ResetAll();
    engine::Application::SetPersistentDataPath(dataDir.string());
    QBProjectAppSettings::RegisterLoader();
    engine::Resources::SetRoots({(fs::path(__FILE__).parent_path() / "../../assets").string()});
    QBLogSender::SetPlatformFacts([] { return QBLogSender::PlatformFacts{"6.1.0", "fault-run", "Test"}; });
    // A collector that has not answered within 2 s counts as failed.
    QBLogSender::SetRequestTimeout(2.0);
    ServerSettings::CommandLine flags;
    flags.server = "http://127.0.0.1:" + std::to_string(port);
    ServerSettings::SetCommandLine(flags);
    QBSettingAppInfomation::Reload();
    owner = engine::GameObject::Create("sender")->AddComponent<engine::Component>();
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

  void StopServer() {
    if (server) server->Stop();
    server.reset();
  }

  void SetFault(const std::string& fault) {
    std::string error;
    ASSERT_TRUE(server->faults().Apply("/q.php=" + fault, error)) << error;
  }

  void Frame() {
    StepFrames(1);
    engine::WebRequestSystem::Instance().WaitAndPoll(5);
  }

  std::vector<engine::RoutineHandle> Make(int count, Phase& phase) {
    std::vector<engine::RoutineHandle> sends;
    for (int i = 0; i < count; ++i) {
      phase.events.push_back(next);
      sends.push_back(owner->StartRoutine(QBLogSender::SendEventLog("fault_run", EventData{{"n", next++}})));
    }
    return sends;
  }

  // Makes `count` events at once and runs until every send has ended.
  void SendTogether(int count, Phase& phase) {
    std::vector<engine::RoutineHandle> sends = Make(count, phase);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto running = [&] {
      for (const auto& s : sends)
        if (s.IsRunning()) return true;
      return false;
    };
    while (running()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "sends did not end";
      Frame();
    }
  }

  // Runs frames until the collector has recorded `count` posts in all.
  void UntilRecorded(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server->posts().Count() < count) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the collector never got the post";
      Frame();
    }
  }

  // For each event: how often it came in a post the collector accepted, and
  // under how many different identifiers.
  void Deliveries(std::map<long long, int>& times, std::map<long long, std::set<std::string>>& uids) const {
    std::ifstream in(postLog);
    std::string line;
    while (std::getline(in, line)) {
      json post = json::parse(line);
      if (post["path"] != "/q.php" || post["status"] != 200) continue;
      const std::string body = post["body"];
      const json form = json::parse(body.substr(std::string_view("data=").size()));
      for (const json& event : form["log"]) {
        const long long n = event["n"].get<long long>();
        ++times[n];
        uids[n].insert(event["log_uid"].get<std::string>());
      }
    }
  }

  // Fills the data folder's file system to the last byte.
  void FillDisk() {
    std::FILE* filler = std::fopen((dataDir / "filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    static const std::vector<char> block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    for (int i = 0; i < 4096 && std::fputc('x', filler) != EOF && std::fflush(filler) == 0; ++i) {
    }
    std::fclose(filler);
  }
};

TEST_F(EventLogFaultRun, NoEventIsLostOrRecordedTwiceUnderAnyFault) {
  std::vector<Phase> phases;
  phases.reserve(16);  // phases are held by reference while they run
  auto phase = [&](std::string name) -> Phase& { return phases.emplace_back(Phase{std::move(name), {}}); };

  SendTogether(2, phase("healthy"));

  StopServer();
  SendTogether(3, phase("server down"));
  EXPECT_EQ(QBLogSender::ReadFailedEvents().size(), 3u);
  StartServer();

  SetFault("status:500");
  SendTogether(3, phase("status 500"));

  // Recorded on arrival, answered after the sender stopped waiting.
  SetFault("delay:4000");
  SendTogether(3, phase("late answer past the timeout"));

  {
    // Recorded on arrival; the app quits before the answer comes.
    Phase& quit = phase("late answer after a quit");
    SetFault("delay:10000");
    const std::size_t before = server->posts().Count();
    Make(2, quit);
    UntilRecorded(before + 1);
    engine::DestroyImmediate(owner->gameObject());  // the routine ends, the post is aborted
    StepFrames(1);
    EXPECT_EQ(engine::WebRequestSystem::Instance().ActiveCount(), 0);
    NewRun();
  }

  SetFault("body-cut:0");  // answered 200, the rest of the answer cut off: delivered
  SendTogether(2, phase("cut body"));

  SetFault("close");  // the connection reset before any answer
  SendTogether(3, phase("connection reset"));

  {
    // A child process sends to a collector that records and never answers,
    // and is killed with SIGKILL; the next launch resends what it stored.
    Phase& killed = phase("hung collector, kill -9");
    SetFault("delay:60000");
    const std::size_t before = server->posts().Count();
    const long long first = next;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Make(2, killed);
      for (;;) Frame();
    }
    killed.events = {first, first + 1};
    next += 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server->posts().Count() < before + 1 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server->posts().Count(), before + 1) << "the child's post never arrived";
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    NewRun();
  }

  {
    // The disk is full and the collector failing: the events wait in memory,
    // and go out from there once the collector takes them, disk still full.
    Phase& full = phase(tmpfs ? "full disk (1 MiB tmpfs)" : "full disk (ENOSPC from the file module's seam)");
    SetFault("none");
    if (tmpfs) FillDisk();
    else engine::FileIO::FailStepForTesting("create", ENOSPC);
    SetFault("status:503");
    SendTogether(2, full);
    EXPECT_TRUE(log().Contains("cannot store events"));
    SetFault("none");
    SendTogether(1, full);
    if (tmpfs) fs::remove(dataDir / "filler");
    engine::FileIO::FailStepForTesting("", 0);
  }

  SetFault("none");
  SendTogether(1, phase("healthy again"));
  EXPECT_TRUE(QBLogSender::ReadFailedEvents().empty()) << "a healthy collector takes every stored event";

  std::map<long long, int> times;
  std::map<long long, std::set<std::string>> uids;
  Deliveries(times, uids);
  std::printf("\n%-46s %5s %9s %4s %12s %15s\n", "phase", "made", "delivered", "lost", "posted again", "delivered twice");
  int made = 0;
  for (const Phase& p : phases) {
    int delivered = 0, lost = 0, again = 0, twice = 0;
    for (long long n : p.events) {
      const int t = times.count(n) ? times.at(n) : 0;
      delivered += t > 0;
      lost += t == 0;
      again += std::max(0, t - 1);
      twice += uids.count(n) && uids.at(n).size() > 1;
    }
    made += static_cast<int>(p.events.size());
    std::printf("%-46s %5zu %9d %4d %12d %15d\n", p.name.c_str(), p.events.size(), delivered, lost, again, twice);
    EXPECT_EQ(lost, 0) << p.name;
    EXPECT_EQ(twice, 0) << p.name << ": an event resent under a new identifier would be recorded twice";
    if (p.name.find("late answer") == 0 || p.name.find("hung") == 0) {
      EXPECT_GT(again, 0) << p.name << ": the collector had recorded these, so they must have been sent again";
    }
  }
  // The collector running since the server came back up saw every repeat.
  const tools::EventCounts counts = server->posts().Events();
  std::printf("collector since it came back: %zu events received, %zu recorded, %zu repeats dropped\n", counts.events,
              counts.unique, counts.repeats);
  EXPECT_EQ(static_cast<int>(times.size()), made);
  EXPECT_EQ(counts.unique, static_cast<std::size_t>(made - 2)) << "all but the two delivered before the server went down";
  EXPECT_GT(counts.repeats, 0u);
}

}  // namespace
}  // namespace Quorbel::Util
