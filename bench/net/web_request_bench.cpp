// What the web requests cost the frame: one Poll() with transfers waiting on
// the server, a whole loopback download, and the redaction done per log line.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include "engine/core/log.h"
#include "engine/net/transport_policy.h"
#include "engine/net/web_request.h"
#include "engine/net/web_request_system.h"
#include "tests/engine/net/loopback_server.h"

namespace {

using engine::WebRequest;
using engine::WebRequestSystem;

// A loopback server with a body of any size and an answer held back until released.
class BenchServer {
 public:
  BenchServer() {
    server_.server().Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'b'), "application/octet-stream");
    });
    server_.server().Get("/held", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    server_.Start();
  }
  ~BenchServer() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    wake_.notify_all();
    WebRequestSystem::Instance().AbortAll();
  }
  std::string Url(const std::string& path) const { return server_.Url(path); }

 private:
  engine::testing::LoopbackServer<> server_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool released_ = false;
};

// One frame's Poll() while `range(0)` downloads wait for their answers.
void BM_PollWithTransfersWaiting(benchmark::State& state) {
  engine::Log::SetConsole(false);
  BenchServer server;
  std::vector<std::shared_ptr<WebRequest>> waiting;
  for (int i = 0; i < state.range(0); ++i) {
    waiting.push_back(WebRequest::Get(server.Url("/held")));
    waiting.back()->Send();
  }
  for (int i = 0; i < 20; ++i) WebRequestSystem::Instance().WaitAndPoll(5);  // connected and asked
  for (auto _ : state) WebRequestSystem::Instance().Poll();
  state.counters["in_flight"] = WebRequestSystem::Instance().ActiveCount();
}
BENCHMARK(BM_PollWithTransfersWaiting)->Arg(0)->Arg(1)->Arg(8)->Arg(32);

// A whole GET into memory over loopback, start to finish.
void BM_LoopbackGet(benchmark::State& state) {
  engine::Log::SetConsole(false);
  BenchServer server;
  const std::string url = server.Url("/bytes/" + std::to_string(state.range(0)));
  for (auto _ : state) {
    auto request = WebRequest::Get(url);
    request->Send();
    WebRequestSystem::Instance().WaitFor(*request, 10000);
    if (request->result() != WebRequest::Result::Success) state.SkipWithError(request->error().c_str());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoopbackGet)->Arg(1 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

void BM_RedactUrl(benchmark::State& state) {
  const std::string url = "https://content.example/cdn/list_data.json?lang=ko&token=abcdef0123456789&page=2#top";
  for (auto _ : state) benchmark::DoNotOptimize(engine::RedactUrl(url));
}
BENCHMARK(BM_RedactUrl);

}  // namespace
