// The bundled content server for local runs and tests: the app's version
// records, content list, videos, event pictures and more-apps data from a
// fixtures folder, the event-log collector and the push registration, and
// faults played on purpose. Listens on 127.0.0.1 only. See README.md.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tools {

class FaultPlan;
class PostLog;

struct ContentServerOptions {
  int port = 0;  // 0: a free one
#ifdef TIDELET_CONTENT_SERVER_FIXTURES
  std::string fixturesDir = TIDELET_CONTENT_SERVER_FIXTURES;
#else
  std::string fixturesDir;
#endif
#ifdef TIDELET_CONTENT_SERVER_FILES
  std::string filesDir = TIDELET_CONTENT_SERVER_FILES;
#else
  std::string filesDir;
#endif
  std::string appId = "net.quorbel.tideletplay";
  std::string logFile;              // posts appended as JSON lines; "" for none
  std::vector<std::string> faults;  // "PATH=SPEC", as --fault takes them
  bool verbose = false;             // one line per request on standard error
};

class ContentServer {
 public:
  explicit ContentServer(ContentServerOptions options);
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;
  ~ContentServer();

  /// Binds and serves on a thread; returns once requests are accepted.
  /// False, with the reason, when a fault does not read or the port is taken.
  bool Start(std::string& error);
  /// Ends delays in progress, stops serving and joins the thread.
  void Stop();

  int port() const;
  /// "http://127.0.0.1:PORT", what "{{base}}" becomes in the records.
  std::string base() const;
  FaultPlan& faults();
  PostLog& posts();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tools
