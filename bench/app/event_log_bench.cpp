// The event-log post's body when a long outage has left a backlog of stored
// events: the new event and 1,000 stored ones in one body (goal: under 5 ms).
// Also the reading of such a failed-event file, which precedes it in a send.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/util/qb_event_log.h"
#include "app/util/qb_log_sender.h"
#include "engine/core/application.h"

namespace {

using Quorbel::Util::EventData;
using Quorbel::Util::QBEventLog;
using Quorbel::Util::QBLogSender;

// Returns count + 1 events: the new "start_app" at index 0, then the stored ones. The three kinds
// take turns to cover text data, a number and no data at all; a count of 1000 gives 334, 333 and
// 333 of them.
std::vector<QBEventLog> Backlog(int count) {
  std::vector<QBEventLog> events;
  events.reserve(static_cast<size_t>(count) + 1);
  events.emplace_back("start_app", EventData{{"pu", "y"}});
  for (int i = 0; i < count; ++i) {
    switch (i % 3) {
      case 0:
        events.emplace_back("patcher_event", "2024-03-10 15:20:00",
                            EventData{{"event_id", std::to_string(100 + i)}, {"button", "ok"}});
        break;
      case 1:
        // The LL suffix makes the sum a long long, the type the file writer below takes out of the
        // variant.
        events.emplace_back("tts", "2024-03-10 15:20:01", EventData{{"stime", 61LL + i}});
        break;
      default:
        events.emplace_back("moreapps_btn", "2024-03-10 15:20:02", std::nullopt);
    }
  }
  return events;
}

QBLogSender::UserData User() {
  QBLogSender::UserData user;
  user.cms_id = "net.quorbel.tideletplay";
  user.lang = "ko";
  user.country = "kr";
  user.timezone = 32400;
  user.os = "android";
  user.os_ver = "14";
  user.id = "0123456789abcdef0123456789abcdef";
  user.device = "SM-X710";
  user.app_ver = "1.0.0";
  user.app_id = "net.quorbel.tideletplay";
  user.variant = "galtab";
  return user;
}

void BM_PostBodyWithBacklog(benchmark::State& state) {
  const std::vector<QBEventLog> events = Backlog(static_cast<int>(state.range(0)));
  const QBLogSender::UserData user = User();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string body = QBLogSender::BuildPostBody(user, events);
    bytes = body.size();
    // Keeps the compiler from dropping a body that nothing else uses.
    benchmark::DoNotOptimize(body);
  }
  state.counters["body_bytes"] = static_cast<double>(bytes);
}
// Arg 0 posts the new event alone, so the gap to Arg 1000 is the cost of the backlog.
BENCHMARK(BM_PostBodyWithBacklog)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

// Reading back a stored backlog: the file as a failed post leaves it.
void BM_ReadStoredBacklog(benchmark::State& state) {
  // The process id in the name keeps benchmarks running at the same time out of each other's
  // folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tidelet-bench-" + std::to_string(::getpid()));
  engine::Application::SetPersistentDataPath(dir.string());
  std::filesystem::create_directories(std::filesystem::path(QBLogSender::FailedEventFilePath()).parent_path());
  {
    // The stored form: {"failed_event": [{"name", "time", "data"}, ...]}.
    std::ofstream out(QBLogSender::FailedEventFilePath());
    out << "{\n  \"failed_event\": [\n";
    const std::vector<QBEventLog> events = Backlog(static_cast<int>(state.range(0)));
    // Starts at 1 to leave out "start_app", so the file holds exactly as many events as the
    // argument says, which the check after reading relies on.
    for (size_t i = 1; i < events.size(); ++i) {
      const QBEventLog& e = events[i];
      out << "    {\"name\": \"" << e.name << "\", \"time\": \"" << e.time << "\", \"data\": ";
      if (!e.data) {
        out << "null";
      } else {
        out << "{";
        for (size_t k = 0; k < e.data->size(); ++k) {
          const auto& [key, value] = (*e.data)[k];
          out << (k ? ", " : "") << "\"" << key << "\": ";
          // Text is written in quotes but not escaped, so the strings in Backlog must stay free of
          // quotes and backslashes.
          if (const auto* text = std::get_if<std::string>(&value)) out << "\"" << *text << "\"";
          else out << std::get<long long>(value);
        }
        out << "}";
      }
      // JSON allows no comma after the last entry: of 1001 events, index 999 gets one and index
      // 1000 does not.
      out << (i + 1 < events.size() ? "},\n" : "}\n");
    }
    // The stream closes at the end of this block, which flushes the file before it is read back.
    out << "  ]\n}\n";
  }
  for (auto _ : state) {
    std::vector<QBEventLog> stored = QBLogSender::ReadFailedEvents();
    // A wrong count fails the benchmark, since the time would then belong to a different amount of
    // work.
    if (stored.size() != static_cast<size_t>(state.range(0))) state.SkipWithError("the backlog did not read back");
    benchmark::DoNotOptimize(stored);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadStoredBacklog)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
