// The browser edition's web requests (engine/net/fetch) checked in a real
// browser against the bundled content server: the same cases the desktop's
// libcurl side answers, with the same results. Run by run_web_sessions.py on a
// page of its own: argv[1] is the content server's base URL. Each case logs
// "fetch probe: ok NAME" or "fetch probe: FAILED NAME: why"; the exit code
// (through the page) is the number of failed cases.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/web_request.h"
#include "engine/net/web_request_system.h"

namespace {

using engine::WebRequest;
using Result = WebRequest::Result;
namespace fs = std::filesystem;

// One request and its verdict. Tick calls `start` once, `during` on the ticks while the request
// runs, and `check` once when it is done.
struct Case {
  std::string name;
  // Has to return a request that is already sent, as Tick only waits for it. Faults are set in
  // here too, so that they apply to their own case and not from the moment the list is built.
  std::function<std::shared_ptr<WebRequest>()> start;
  // "" when the finished request is right, else what is wrong.
  std::function<std::string(WebRequest&)> check;
  // Called once a tick while the request runs (abort, progress samples).
  std::function<void(WebRequest&, int tick)> during = nullptr;
};

// The probe's state lives in globals because Tick is called anew by the browser and keeps nothing
// on the stack between calls.
std::string base;
std::vector<Case> cases;
size_t current = 0;
// Empty between two cases; that is how Tick knows that the current one has yet to start.
std::shared_ptr<WebRequest> request;
int ticks = 0;
int failures = 0;

// Turns a condition into the form that `check` returns: empty when it holds, else the reason.
std::string Expect(bool ok, const std::string& what) { return ok ? "" : what; }

// The result is compared first because its message carries the request's error text, which tells
// more than the status. A request that got no answer is expected to have status 0.
std::string ResultIs(WebRequest& r, Result want, long code) {
  if (r.result() != want) return "result " + std::to_string(static_cast<int>(r.result())) + " (" + r.error() + ")";
  if (r.responseCode() != code) return "status " + std::to_string(r.responseCode()) + ", not " + std::to_string(code);
  return "";
}

std::shared_ptr<WebRequest> Sent(std::shared_ptr<WebRequest> r) {
  r->Send();
  return r;
}

// A control request to the server that must succeed before the case goes on
// (faults are set with the browser's own synchronous request: setup only).
EM_JS(int, tidelet_probe_control, (const char* url, const char* body), {
  var xhr = new XMLHttpRequest();
  xhr.open('POST', UTF8ToString(url), false);
  xhr.send(UTF8ToString(body));
  return xhr.status;
});

// Hands the number of failures to the page. A page without an onProbeEnd handler is left alone.
EM_JS(void, tidelet_probe_end, (int failed), {
  if (Module.onProbeEnd) Module.onProbeEnd(failed);
});

// The request behind this is synchronous, so the server has answered before the next line runs,
// and the request under test is sent only after that.
void SetFault(const std::string& line) { tidelet_probe_control((base + "/_control/fault").c_str(), line.c_str()); }

// Cases run in the order they are added here, and some depend on it: the collector is emptied and
// filled by one case and read by the next.
void MakeCases() {
  // The folder for the files of the GetToFile cases, in Emscripten's own file system and not on
  // the machine's disk.
  fs::create_directories("/probe");
  cases.push_back({"get to memory", [] { return Sent(WebRequest::Get(base + "/cdn/list_data.json")); },
                   [](WebRequest& r) {
                     if (auto why = ResultIs(r, Result::Success, 200); !why.empty()) return why;
                     if (r.text().empty() || r.text()[0] != '{') return std::string("body is not the JSON list");
                     if (r.GetResponseHeader("content-type").find("json") == std::string::npos)
                       return "content type " + r.GetResponseHeader("content-type");
                     if (r.downloadedBytes() != r.text().size()) return std::string("downloaded bytes differ from the body");
                     return Expect(r.downloadProgress() == 1.0f, "progress is not 1 at the end");
                   }});
  cases.push_back({"get 404", [] { return Sent(WebRequest::Get(base + "/no/such/file")); },
                   [](WebRequest& r) { return ResultIs(r, Result::ProtocolError, 404); }});
  cases.push_back({"get status fault 503", [] {
                     SetFault("/cdn/promo/=status:503");
                     return Sent(WebRequest::Get(base + "/cdn/promo/welcome.html"));
                   },
                   [](WebRequest& r) {
                     // Cleared before the first check that can return early, so that a failing
                     // case does not leave its fault to later ones. The other cases with faults do
                     // the same.
                     SetFault("/cdn/promo/=none");
                     if (auto why = ResultIs(r, Result::ProtocolError, 503); !why.empty()) return why;
                     return Expect(r.error() == "HTTP status 503", "error text " + r.error());
                   }});
  cases.push_back({"nothing listening", [] { return Sent(WebRequest::Get("http://127.0.0.1:9/")); },
                   [](WebRequest& r) { return ResultIs(r, Result::ConnectionError, 0); }});
  cases.push_back({"policy refuses plain http elsewhere", [] { return Sent(WebRequest::Get("http://example.invalid/x")); },
                   [](WebRequest& r) {
                     if (auto why = ResultIs(r, Result::ConnectionError, 0); !why.empty()) return why;
                     // Names under .invalid never resolve, so the result alone could not tell a
                     // refusal from a failed lookup. The error text has to mention http as well.
                     return Expect(r.error().find("http") != std::string::npos, "error text " + r.error());
                   }});
  cases.push_back({"policy refuses other schemes", [] { return Sent(WebRequest::Get("ftp://127.0.0.1/x")); },
                   [](WebRequest& r) { return ResultIs(r, Result::ConnectionError, 0); }});
  cases.push_back({"get to file", [] { return Sent(WebRequest::GetToFile(base + "/cdn/event/welcome.png", "/probe/welcome.png")); },
                   [](WebRequest& r) {
                     if (auto why = ResultIs(r, Result::Success, 200); !why.empty()) return why;
                     std::error_code ec;
                     // With the error code, a missing file becomes a failed case with a reason
                     // instead of an exception.
                     const auto size = fs::file_size("/probe/welcome.png", ec);
                     if (ec || size == 0 || size != r.downloadedBytes()) return std::string("file missing or of the wrong size");
                     // The download must not leave its ".part" file beside the finished one.
                     if (fs::exists("/probe/welcome.png.part")) return std::string("the partial file is left");
                     return Expect(r.text().empty(), "a file request kept a body in memory");
                   }});
  cases.push_back({"get to file 404 leaves nothing", [] { return Sent(WebRequest::GetToFile(base + "/no/such.png", "/probe/none.png")); },
                   [](WebRequest& r) {
                     if (auto why = ResultIs(r, Result::ProtocolError, 404); !why.empty()) return why;
                     return Expect(!fs::exists("/probe/none.png") && !fs::exists("/probe/none.png.part"), "a file was left");
                   }});
  cases.push_back({"cut body is a connection error", [] {
                     // The server breaks off after 10 bytes. A partial picture must not appear
                     // under its final name, nor stay behind as a ".part" file.
                     SetFault("/cdn/event/stars.png=body-cut:10");
                     return Sent(WebRequest::GetToFile(base + "/cdn/event/stars.png", "/probe/stars.png"));
                   },
                   [](WebRequest& r) {
                     SetFault("/cdn/event/stars.png=none");
                     if (r.result() != Result::ConnectionError) return std::string("result is not a connection error: ") + r.error();
                     return Expect(!fs::exists("/probe/stars.png") && !fs::exists("/probe/stars.png.part"), "a file was left");
                   }});
  cases.push_back({"post with headers and body", [] {
                     // Empties the collector so that the next case finds only this post.
                     tidelet_probe_control((base + "/_control/reset").c_str(), "");
                     auto r = WebRequest::Post(base + "/q.php", "a=1&b=two", "application/x-www-form-urlencoded");
                     r->SetRequestHeader("X-Tidelet-Probe", "42");
                     return Sent(r);
                   },
                   [](WebRequest& r) {
                     if (auto why = ResultIs(r, Result::Success, 200); !why.empty()) return why;
                     if (r.text() != "OK") return "answer " + r.text();
                     // What the collector kept: the body and the header as sent.
                     return std::string();
                   }});
  cases.push_back({"collector kept the post", [] { return Sent(WebRequest::Get(base + "/_control/posts?path=/q.php")); },
                   [](WebRequest& r) {
                     if (auto why = ResultIs(r, Result::Success, 200); !why.empty()) return why;
                     const std::string& kept = r.text();
                     if (kept.find("a=1&b=two") == std::string::npos) return "body not kept: " + kept;
                     // Looks for "robe" and not the full name, because the capitals of a header
                     // name may change on the way: it fits both "Probe" and "probe".
                     if (kept.find("42") == std::string::npos || kept.find("robe") == std::string::npos)
                       return "header not kept: " + kept;
                     return Expect(kept.find("application/x-www-form-urlencoded") != std::string::npos, "content type not kept");
                   }});
  cases.push_back({"timeout", [] {
                     // The answer is held for 4 s and the request gives up after 0.5 s, so the
                     // timeout has to come first.
                     SetFault("/cdn/videos/en/103.mp4=delay:4000");
                     auto r = WebRequest::Get(base + "/cdn/videos/en/103.mp4");
                     r->SetTimeout(0.5);
                     return Sent(r);
                   },
                   [](WebRequest& r) {
                     SetFault("/cdn/videos/en/103.mp4=none");
                     if (auto why = ResultIs(r, Result::ConnectionError, 0); !why.empty()) return why;
                     return Expect(r.error().find("timed out") != std::string::npos, "error text " + r.error());
                   }});
  cases.push_back({"abort", [] {
                     // The delay keeps the request running long enough for the abort to reach it
                     // in flight.
                     SetFault("/cdn/videos/en/102.mp4=delay:4000");
                     return Sent(WebRequest::GetToFile(base + "/cdn/videos/en/102.mp4", "/probe/102.mp4"));
                   },
                   [](WebRequest& r) {
                     SetFault("/cdn/videos/en/102.mp4=none");
                     if (auto why = ResultIs(r, Result::ConnectionError, 0); !why.empty()) return why;
                     // The text must be exactly this one, which sets a deliberate abort apart from
                     // a timeout or a lost connection.
                     if (r.error() != "aborted") return "error text " + r.error();
                     return Expect(!fs::exists("/probe/102.mp4") && !fs::exists("/probe/102.mp4.part"), "a file was left");
                   },
                   [](WebRequest& r, int tick) {
                     if (tick == 3) r.Abort();
                   }});
  cases.push_back({"progress of a larger file", [] { return Sent(WebRequest::Get(base + "/cdn/videos/en/101.mp4")); },
                   [](WebRequest& r) {
                     if (auto why = ResultIs(r, Result::Success, 200); !why.empty()) return why;
                     // The body needs some size for progress to be sampled on the way, so a very
                     // short one fails the case.
                     if (r.downloadedBytes() != r.text().size() || r.text().size() < 10000) return std::string("body size");
                     return Expect(r.downloadProgress() == 1.0f, "progress is not 1 at the end");
                   },
                   [](WebRequest& r, int) {
                     const float p = r.downloadProgress();
                     // While the request runs, values from -1 to 1 are accepted; exactly 1 is
                     // demanded only at the end.
                     if (p < -1.0f || p > 1.0f) std::printf("fetch probe: progress out of range %f\n", p);
                   }});
}

// Runs once for each turn of the browser's main loop. Poll comes first so that requests which have
// finished are seen as done in the same turn.
void Tick(void*) {
  engine::WebRequestSystem::Instance().Poll();
  // Never waits here: a running request makes Tick return, since the browser can deliver data only
  // when it has control. A finished one is checked and the next case starts in the same turn, even
  // when that one is done at once.
  while (current < cases.size()) {
    Case& c = cases[current];
    if (!request) {
      request = c.start();
      ticks = 0;
    }
    if (!request->isDone()) {
      if (c.during) c.during(*request, ++ticks);
      // Aborting lets a stuck request reach its check like any other, so the cases after it still
      // run.
      if (++ticks > 60 * 20) request->Abort();  // 20 s at most, whatever the case
      return;
    }
    const std::string why = c.check(*request);
    if (why.empty()) {
      std::printf("fetch probe: ok %s\n", c.name.c_str());
    } else {
      ++failures;
      std::printf("fetch probe: FAILED %s: %s\n", c.name.c_str(), why.c_str());
    }
    // Pushes the line out at once, so the log shows how far the probe came even if a later case
    // hangs.
    std::fflush(stdout);
    // Releasing the request is what makes the next pass start a new one.
    request.reset();
    ++current;
  }
  // All cases are done. The loop is cancelled first, so Tick does not run again and report the end
  // twice.
  emscripten_cancel_main_loop();
  std::printf("fetch probe: %d of %zu cases failed\n", failures, cases.size());
  std::fflush(stdout);
  tidelet_probe_end(failures);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("fetch probe: FAILED setup: no server base given\n");
    // Counts as one failure, so the page learns that the probe ended and does not wait for it.
    tidelet_probe_end(1);
    return 1;
  }
  base = argv[1];
  while (!base.empty() && base.back() == '/') base.pop_back();
  // Has to follow the assignment of `base` and come before the loop starts: with an empty list,
  // the first Tick would report the end at once.
  MakeCases();
  // A rate of 0 lets the browser's animation frames set the pace. The final 1 makes this call
  // leave main without returning, so the line below is not reached and the program lives on in
  // Tick.
  emscripten_set_main_loop_arg(&Tick, nullptr, 0, 1);
  return 0;
}
