#include "content_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "fault_plan.h"
#include "fixture_store.h"
#include "post_log.h"

namespace tools {
namespace fs = std::filesystem;
namespace {

constexpr const char* kControl = "/_control/";

std::optional<std::string> ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int PortOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

std::string HostOf(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  } else if (address.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
  }
  return text;
}

// Drops the connection a request came on, before any byte of an answer.
// cpp-httplib gives handlers no access to their socket, so the socket is
// found among this process's descriptors by its two ends; the server keeps
// it open until the handler returns, so the match cannot be a reused number.
void DropConnection(const httplib::Request& req) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
    int fd = -1;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
    sockaddr_storage local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
    if (PortOf(local) != req.local_port || PortOf(peer) != req.remote_port || HostOf(peer) != req.remote_addr) continue;
    const linger reset{1, 0};  // closing then sends a reset, not a polite end
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    shutdown(fd, SHUT_RDWR);
    return;
  }
}

// Sends only the first `keep` bytes of the body while announcing all of it;
// a provider that says no makes cpp-httplib close the connection.
void CutBody(httplib::Response& res, long keep) {
  if (static_cast<std::size_t>(keep) >= res.body.size()) return;
  auto body = std::make_shared<std::string>(std::move(res.body));
  res.body.clear();
  const std::string type = res.get_header_value("Content-Type");
  res.headers.erase("Content-Type");
  const std::size_t cut = static_cast<std::size_t>(keep);
  res.set_content_provider(body->size(), type, [body, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
    if (offset >= cut) return false;
    return sink.write(body->data() + offset, std::min(length, cut - offset));
  });
}

}  // namespace

struct ContentServer::Impl {
  ContentServerOptions options;
  FixtureStore store;
  FaultPlan faults;
  PostLog posts;
  httplib::Server http;
  std::thread thread;
  int port = 0;

  std::mutex waitMutex;
  std::condition_variable waitWake;
  bool stopping = false;

  explicit Impl(ContentServerOptions o)
      : options(std::move(o)), store(options.fixturesDir, options.filesDir), posts(options.logFile) {}

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }

  bool IsCollector(const httplib::Request& req) const {
    return req.method == "POST" && (req.path == "/q.php" || req.path == "/" + options.appId + "/subscribe/");
  }

  // False when the server is stopping: the delayed answer is not wanted any more.
  bool Delay(int ms) {
    std::unique_lock lock(waitMutex);
    return !waitWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
  }

  void Keep(const httplib::Request& req, int status, const std::optional<Fault>& fault) {
    KeptPost post;
    post.method = req.method;
    post.path = req.path;
    for (const auto& [name, value] : req.headers) {
      // cpp-httplib adds the socket's ends as pseudo headers; they were not sent.
      if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
      post.headers.emplace_back(name, value);
    }
    post.body = req.body;
    post.status = status;
    post.fault = fault ? DescribeFault(*fault) : "";
    if (!posts.Keep(std::move(post))) std::cerr << "content server: cannot append to " << options.logFile << "\n";
  }

  void Serve(const fs::path& file, httplib::Response& res) {
    std::optional<std::string> bytes = ReadWhole(file);
    if (!bytes) {
      res.status = 500;
      res.set_content("cannot read " + file.filename().string() + "\n", "text/plain");
      return;
    }
    if (FixtureStore::IsTemplate(file)) bytes = store.Render(*bytes, Base(), options.appId);
    res.set_content(std::move(*bytes), FixtureStore::ContentType(file));
  }

  void NotFound(httplib::Response& res, const std::string& why) {
    res.status = 404;
    res.set_content(why + "\n", "text/plain");
  }

  void Route(const httplib::Request& req, httplib::Response& res) {
    if (req.method == "POST") {
      if (req.path == "/q.php") {
        res.set_content("OK", "text/plain");
      } else if (req.path == "/" + options.appId + "/subscribe/") {
        res.set_content(R"({"result":"success","appname":")" + options.appId + "\"}", "application/json");
      } else {
        NotFound(res, "no collector at " + req.path);
      }
      return;
    }
    // The version record, at the production and the test server's forms.
    static const std::regex kVersion(R"(^/(app/version|version)/(.+)_(phone|tablet)$)");
    std::smatch match;
    if (std::regex_match(req.path, match, kVersion)) {
      if (match[2] != options.appId) return NotFound(res, "unknown app id " + match[2].str());
      if (std::optional<fs::path> file = store.Find("/version/" + match[3].str() + ".json")) return Serve(*file, res);
      return NotFound(res, "no version record for " + match[3].str());
    }
    if (std::optional<fs::path> file = store.Find(req.path)) return Serve(*file, res);
    NotFound(res, "nothing at " + req.path);
  }

  void Control(const httplib::Request& req, httplib::Response& res) {
    const std::string what = req.path.substr(std::string_view(kControl).size());
    if (what == "posts" && req.method == "GET") {
      res.set_content(posts.ToJson(req.get_param_value("path")), "application/json");
    } else if (what == "events" && req.method == "GET") {
      const EventCounts counts = posts.Events();
      res.set_content(nlohmann::ordered_json{{"events", counts.events}, {"unique", counts.unique}, {"repeats", counts.repeats}}.dump(),
                      "application/json");
    } else if (what == "reset") {
      res.set_content(R"({"cleared":)" + std::to_string(posts.Clear()) + "}", "application/json");
    } else if (what == "fault" && req.method == "POST") {
      std::istringstream lines(req.body);
      std::string line, error;
      while (std::getline(lines, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (!faults.Apply(line, error)) {
          res.status = 400;
          res.set_content(error + "\n", "text/plain");
          return;
        }
      }
      res.set_content("ok\n", "text/plain");
    } else if (what == "faults" && req.method == "GET") {
      nlohmann::ordered_json list = nlohmann::ordered_json::object();
      for (const auto& [path, fault] : faults.List()) list[path] = DescribeFault(fault);
      res.set_content(list.dump(), "application/json");
    } else {
      NotFound(res, "no control " + what);
    }
  }

  void Handle(const httplib::Request& req, httplib::Response& res) {
    // The control endpoints never play faults, so a fault on "/" can be cleared.
    if (req.path.rfind(kControl, 0) == 0) return Control(req, res);
    const std::optional<Fault> fault = faults.Match(req.path);
    // A collector records a post as it arrives; a delay makes only its answer
    // late, so the post is kept even when the answer never goes out.
    bool kept = false;
    if (fault && fault->delayMs > 0 && !fault->close && IsCollector(req)) {
      Keep(req, fault->status > 0 ? fault->status : 200, fault);
      kept = true;
    }
    if (fault && fault->delayMs > 0 && !Delay(fault->delayMs)) {
      res.status = 503;
      return;
    }
    if (fault && fault->close) {
      if (IsCollector(req)) Keep(req, 0, fault);
      DropConnection(req);
      return;
    }
    if (fault && fault->maxBody >= 0 && req.body.size() > static_cast<std::size_t>(fault->maxBody)) {
      res.status = 413;
      res.set_content("fault: body larger than " + std::to_string(fault->maxBody) + " bytes\n", "text/plain");
    } else if (fault && fault->maxBody >= 0) {
      Route(req, res);
    } else if (fault && fault->status > 0) {
      res.status = fault->status;
      res.set_content("fault: status " + std::to_string(fault->status) + "\n", "text/plain");
    } else {
      Route(req, res);
    }
    if (res.status == -1) res.status = 200;  // what cpp-httplib would send for an unset status
    if (IsCollector(req) && !kept) Keep(req, res.status, fault);
    if (fault && fault->bodyCut >= 0) CutBody(res, fault->bodyCut);
  }
};

ContentServer::ContentServer(ContentServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

ContentServer::~ContentServer() { Stop(); }

bool ContentServer::Start(std::string& error) {
  Impl& s = *impl_;
  std::error_code ec;
  if (!fs::is_directory(s.options.fixturesDir, ec)) {
    error = "no fixtures folder " + s.options.fixturesDir;
    return false;
  }
  for (const std::string& line : s.options.faults) {
    if (!s.faults.Apply(line, error)) {
      error = "--fault " + line + ": " + error;
      return false;
    }
  }
  // One request per connection: an idle kept-alive connection would hold
  // Stop() for the keep-alive timeout, and loopback connections are cheap.
  s.http.set_keep_alive_max_count(1);
  s.http.set_payload_max_length(16 * 1024 * 1024);
  auto handler = [&s](const httplib::Request& req, httplib::Response& res) { s.Handle(req, res); };
  s.http.Get(".*", handler);
  // Posts read their body through a content reader: cpp-httplib refuses a
  // form post over 8 KiB with 413 before any handler when it reads the body
  // itself, and the event-log collector must take posts of real size.
  s.http.Post(".*", [&s](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    httplib::Request full = req;
    reader([&full](const char* data, std::size_t size) {
      full.body.append(data, size);
      return true;
    });
    s.Handle(full, res);
  });
  // The browser edition's page comes from another loopback origin: it may
  // read every answer, and its posts with their own headers pass the preflight.
  s.http.set_default_headers({{"Access-Control-Allow-Origin", "*"}, {"Access-Control-Expose-Headers", "*"}});
  s.http.Options(".*", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "*");
    res.set_header("Access-Control-Max-Age", "600");
    res.status = 204;
  });
  if (s.options.verbose) {
    s.http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
      std::cerr << req.method << " " << req.path << " -> " << res.status << "\n";
    });
  }
  if (s.options.port == 0) {
    s.port = s.http.bind_to_any_port("127.0.0.1");
  } else {
    s.port = s.http.bind_to_port("127.0.0.1", s.options.port) ? s.options.port : -1;
  }
  if (s.port <= 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(s.options.port);
    return false;
  }
  s.thread = std::thread([&s] { s.http.listen_after_bind(); });
  for (int i = 0; i < 5000 && !s.http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!s.http.is_running()) {
    error = "the server did not start";
    Stop();
    return false;
  }
  return true;
}

void ContentServer::Stop() {
  Impl& s = *impl_;
  {
    std::lock_guard lock(s.waitMutex);
    s.stopping = true;
  }
  s.waitWake.notify_all();
  if (s.thread.joinable()) {
    s.http.stop();
    s.thread.join();
  }
}

int ContentServer::port() const { return impl_->port; }

std::string ContentServer::base() const { return impl_->Base(); }

FaultPlan& ContentServer::faults() { return impl_->faults; }

PostLog& ContentServer::posts() { return impl_->posts; }

}  // namespace tools
