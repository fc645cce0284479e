// A backlog of stored events sent to the bundled collector (run in a child
// process, so that what it keeps does not count here): the time per post and
// the peak memory of the sender while the whole backlog goes out; and the
// take-over of a failed-event file of the old single-file form of about
// 100 MB, which is read as a stream.
//
//   build/bench/app_util/bench_event_log
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/util/event_log_store.h"
#include "app/util/qb_log_sender.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/server_settings.h"
#include "content_server.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "engine/net/web_request_system.h"

namespace {

namespace fs = std::filesystem;
using namespace Quorbel::Util;

// Hooks the web request system into the frame: each input step polls it, so stepping the engine
// also moves the sender's posts along.
class PollRequests : public engine::System {
 public:
  void Input() override { engine::WebRequestSystem::Instance().Poll(); }
};

// The peak resident memory since the last reset, in MiB.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
// Reads the VmHWM line, whose figure the kernel gives in kB: "VmHWM:  204800 kB" loses its
// six-character tag, stod skips the blanks and stops at the unit, and 204800 / 1024 gives 200.
// Without such a line the result is 0.
double PeakMemoryMiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// The collector in a child process; its port comes back through a pipe.
struct CollectorProcess {
  pid_t pid = -1;
  // Stays 0 when the pipe, the fork or the server's start fails; callers test it before sending.
  int port = 0;
  CollectorProcess() {
    int ends[2];
    if (::pipe(ends) != 0) return;
    pid = ::fork();
    // The child never returns from this constructor, or it would run the benchmark a second time.
    // It leaves by _exit, which skips the exit handlers and stdio buffers copied from the parent.
    if (pid == 0) {
      ::close(ends[0]);
      tools::ContentServer server(tools::ContentServerOptions{});
      std::string error;
      if (!server.Start(error)) _exit(1);
      const int p = server.port();
      if (::write(ends[1], &p, sizeof p) != sizeof p) _exit(1);
      // pause() returns after a handled signal, hence the loop; the destructor's SIGTERM ends the
      // process.
      for (;;) ::pause();
    }
    ::close(ends[1]);
    // The parent has closed its own write end by now, so a child that exits without writing gives
    // end of file here instead of blocking forever.
    if (::read(ends[0], &port, sizeof port) != sizeof port) port = 0;
    ::close(ends[0]);
  }
  ~CollectorProcess() {
    // A pid of -1 or 0 must not reach kill(), which would signal a whole set of processes. After
    // the signal, waitpid reaps the child.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
};

QBEventLog Event(long long n) {
  return QBEventLog("patcher_event", "2024-03-10 15:20:00", EventData{{"event_id", "12"}, {"button", "ok"}, {"n", n}});
}

// The process id keeps simultaneous runs apart, and leftovers under the same name are deleted
// first.
fs::path FreshDataDir(const char* name) {
  fs::path dir = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The state reset comes ahead of every setting made here, and the reload last, once the asset
// roots and server flag are in place.
void SetUpSender(const fs::path& dataDir, int port) {
  engine::ClassState::ResetAll();
  engine::Application::SetPersistentDataPath(dataDir.string());
  QBProjectAppSettings::RegisterLoader();
  engine::Resources::SetRoots({TIDELET_SOURCE_ASSETS});
  QBLogSender::SetPlatformFacts([] { return QBLogSender::PlatformFacts{"6.1.0", "bench", "Bench"}; });
  ServerSettings::CommandLine flags;
  flags.server = "http://127.0.0.1:" + std::to_string(port);
  ServerSettings::SetCommandLine(flags);
  QBSettingAppInfomation::Reload();
}

void BM_SendABacklogOfStoredEvents(benchmark::State& state) {
  engine::Log::SetConsole(false);
  engine::Log::SetLevel(engine::LogLevel::Warning);
  // Forked before any engine exists in this process, and shared by all iterations.
  CollectorProcess collector;
  if (collector.port <= 0) {
    state.SkipWithError("the collector did not start");
    return;
  }
  const long long events = state.range(0);
  double peak = 0, posts = 0, seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dir = FreshDataDir("event-backlog-bench");
    {
      engine::Engine e;
      PollRequests poll;
      e.AddSystem(&poll);
      SetUpSender(dir, collector.port);
      EventLogStore store(QBLogSender::StoreFolderPath());
      std::vector<QBEventLog> chunk;
      for (long long n = 0; n < events; ++n) {
        chunk.push_back(Event(n));
        // Stores in batches of 5000, the last one possibly shorter: 12,000 events would go in as
        // 5000, 5000 and 2000.
        if (chunk.size() == 5000 || n + 1 == events) {
          store.Add(chunk);
          chunk.clear();
        }
      }
      auto* owner = engine::GameObject::Create("sender")->AddComponent<engine::Component>();
      // Reset after the store is filled, so the peak covers the sending and not the seeding.
      ResetPeakMemory();
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      // The new event comes on top of the stored ones, which makes events + 1 to send.
      engine::RoutineHandle send = owner->StartRoutine(QBLogSender::SendEventLog(Event(events)));
      while (send.IsRunning()) {
        e.StepFrame();
        engine::WebRequestSystem::Instance().WaitAndPoll(1);
      }
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.PauseTiming();
      // Taken before the check below, whose reading of the store could raise the peak.
      peak = std::max(peak, PeakMemoryMiB());
      if (!QBLogSender::ReadFailedEvents().empty()) state.SkipWithError("events were left stored");
      // Rounds up, as a last partial batch still costs a post: with 100 events per post, 100,001
      // events would count as 1001. The figure is calculated, not observed.
      posts += static_cast<double>((events + 1 + QBLogSender::kPostEvents - 1) / QBLogSender::kPostEvents);
      // The engine holds a pointer to poll, which is destroyed before the engine at the end of
      // this block.
      e.RemoveSystem(&poll);
      engine::Resources::Clear();
    }
    fs::remove_all(dir);
    state.ResumeTiming();
  }
  state.counters["posts"] = posts / static_cast<double>(state.iterations());
  state.counters["ms_per_post"] = seconds * 1000.0 / posts;
  state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_SendABacklogOfStoredEvents)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// An old single-file failed-event file of about 100 MB taken over into the
// store: read as a stream, so memory stays near one store file's worth.
void BM_TakeOverA100MBFailedEventFile(benchmark::State& state) {
  engine::Log::SetConsole(false);
  double peak = 0, megabytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dir = FreshDataDir("event-takeover-bench");
    const fs::path legacy = dir / "send_failed_event.json";
    {
      std::ofstream out(legacy, std::ios::binary);
      out << "{\n  \"failed_event\": [\n";
      const std::string pad(120, 'p');
      for (long long n = 0; n < 500000; ++n) {
        // The separator precedes every entry but the first, so the array has no trailing comma. An
        // entry takes about 234 bytes, 120 of them padding, so 500,000 make roughly 111 MiB.
        out << (n ? ",\n" : "") << R"(    {"name": "patcher_event", "time": "2024-03-10 15:20:00", "data": {"event_id": "12", "n": )" << n
            << R"(, "pad": ")" << pad << "\"}}";
      }
      out << "\n  ]\n}\n";
    }
    // The stream's scope has closed, so everything is flushed and the size is that of the full
    // file.
    megabytes = static_cast<double>(fs::file_size(legacy)) / (1024.0 * 1024.0);
    EventLogStore store((dir / "event_log_queue").string());
    ResetPeakMemory();
    state.ResumeTiming();
    // The only timed step; writing the file and deleting the folder fall in the paused stretches.
    const std::size_t taken = store.TakeOver(legacy.string());
    state.PauseTiming();
    peak = std::max(peak, PeakMemoryMiB());
    if (taken != 500000) state.SkipWithError("not every event was taken over");
    fs::remove_all(dir);
    state.ResumeTiming();
  }
  state.counters["file_MiB"] = megabytes;
  state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_TakeOverA100MBFailedEventFile)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
