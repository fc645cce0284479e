// The program itself: its command line, its "listening on" line, and what a
// client sees once it is stopped (the "down" case, played by stopping it).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/net/web_request.h"
#include "engine/net/web_request_system.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the server
// runs with the test's own environment.
extern char** environ;

namespace tools {
namespace {

namespace fs = std::filesystem;
using engine::WebRequest;
using Result = WebRequest::Result;

// One run of tidelet-content-server, stopped by its process id.
class ServerProcess {
 public:
  // Covers a test that a failed ASSERT leaves early: the server is still stopped and reaped. After
  // an earlier Stop() or Wait() this does nothing.
  ~ServerProcess() { Stop(); }

  /// Starts the program and reads its first line (empty when it printed none
  /// within `timeoutMs`, for instance because it exited).
  bool Start(const std::vector<std::string>& args, int timeoutMs = 10000) {
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the write end of the pipe becomes standard output, so what the program prints
    // there reaches ReadLine.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The program's path is also argv[0]. posix_spawn does not search PATH, so this has to be a
    // usable path and not a bare name.
    std::vector<std::string> all = {TIDELET_CONTENT_SERVER_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv only points into the strings of `all`, so `all` must stay unchanged from here until
    // posix_spawn has returned.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its copy of the write end. While it stayed open, a child that
    // exits would cause no end of file, and ReadLine would sit out its whole timeout.
    close(out[1]);
    if (rc != 0) {
      close(out[0]);
      pid_ = -1;
      return false;
    }
    // True is returned even when the line is empty: Start reports that the program was launched,
    // not that it is listening. Callers tell the two apart with port() or firstLine().
    line_ = ReadLine(out[0], timeoutMs);
    close(out[0]);
    return true;
  }

  const std::string& firstLine() const { return line_; }

  int port() const {
    std::smatch match;
    static const std::regex kListening(R"(^listening on 127\.0\.0\.1:(\d+)$)");
    return std::regex_match(line_, match, kListening) ? std::stoi(match[1]) : 0;
  }

  /// SIGTERM, then the exit status (-1 when it did not exit normally).
  int Stop() {
    // With no child left, pid_ is -1, and kill() would take that as every process it may signal.
    // The stored status is returned instead, so repeated calls are harmless.
    if (pid_ <= 0) return exitStatus_;
    kill(pid_, SIGTERM);
    return Wait();
  }

  /// Waits for the process to end by itself.
  int Wait() {
    if (pid_ <= 0) return exitStatus_;
    int status = 0;
    // Blocks without a limit and sends no signal, so a caller that skips Stop() relies on the
    // program ending by itself.
    waitpid(pid_, &status, 0);
    pid_ = -1;
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitStatus_;
  }

 private:
  static std::string ReadLine(int fd, int timeoutMs) {
    std::string line;
    char c = 0;
    while (true) {
      pollfd ready{fd, POLLIN, 0};
      // The timeout starts anew for each byte, so it limits the silence between bytes and not the
      // whole line. A timeout, an error, end of file or a newline ends the loop, and what was read
      // so far is returned.
      if (poll(&ready, 1, timeoutMs) <= 0 || read(fd, &c, 1) != 1 || c == '\n') break;
      line.push_back(c);
    }
    return line;
  }

  pid_t pid_ = -1;
  int exitStatus_ = -1;
  std::string line_;
};

// A request that does not finish is recorded as a failure but still returned, so the caller's own
// checks run too.
std::shared_ptr<WebRequest> Fetch(std::shared_ptr<WebRequest> request) {
  request->Send();
  EXPECT_TRUE(engine::WebRequestSystem::Instance().WaitFor(*request, 10000)) << request->url();
  return request;
}

TEST(ContentServerProcessTest, ServesUntilStoppedWithFaultsAndPostLogFromTheCommandLine) {
  const fs::path log = fs::temp_directory_path() / ("tidelet-content-process-" + std::to_string(getpid()) + ".jsonl");
  fs::remove(log);
  ServerProcess server;
  // Port 0 lets the system pick a free port, which is then known only from the first line. Status
  // 418 cannot be mistaken for an ordinary answer such as 404.
  ASSERT_TRUE(server.Start({"--port", "0", "--fault", "/cdn/videos=status:418", "--log", log.string()}));
  const int port = server.port();
  ASSERT_GT(port, 0) << "first line: " << server.firstLine();
  const std::string base = "http://127.0.0.1:" + std::to_string(port);

  auto record = Fetch(WebRequest::Get(base + "/version/net.quorbel.tideletplay_tablet"));
  EXPECT_EQ(record->result(), Result::Success) << record->error();
  EXPECT_NE(record->text().find(base + "/cdn/list_data.json"), std::string::npos);
  EXPECT_EQ(Fetch(WebRequest::Get(base + "/cdn/videos/101.mp4"))->responseCode(), 418);
  EXPECT_EQ(Fetch(WebRequest::Post(base + "/q.php", "data={}", "application/x-www-form-urlencoded"))->text(), "OK");

  // Exit status 0 means that the program handles SIGTERM and leaves normally. Death by the signal
  // itself would give -1.
  EXPECT_EQ(server.Stop(), 0);
  auto down = Fetch(WebRequest::Get(base + "/version/net.quorbel.tideletplay_tablet"));
  EXPECT_EQ(down->result(), Result::ConnectionError);

  std::ifstream in(log);
  std::string line;
  // The post has to be the first line although two GETs came before it: only posts are logged.
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_NE(line.find(R"("path":"/q.php")"), std::string::npos) << line;
  EXPECT_NE(line.find(R"("body":"data={}")"), std::string::npos) << line;
  fs::remove(log);
}

TEST(ContentServerProcessTest, TakesAnotherAppId) {
  ServerProcess server;
  ASSERT_TRUE(server.Start({"--app-id", "net.example.other"}));
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  EXPECT_EQ(Fetch(WebRequest::Get(base + "/app/version/net.example.other_phone"))->responseCode(), 200);
  EXPECT_EQ(Fetch(WebRequest::Get(base + "/app/version/net.quorbel.tideletplay_phone"))->responseCode(), 404);
  EXPECT_EQ(Fetch(WebRequest::Post(base + "/net.example.other/subscribe/", "{}", "application/json"))->responseCode(), 200);
}

TEST(ContentServerProcessTest, RefusesBadCommandLines) {
  struct Case {
    std::vector<std::string> args;
    int exitStatus;
  };
  // Status 2 goes with an unknown option, a missing value or an unusable port; status 1 with a
  // well-formed option whose fault or folder is then refused.
  const Case cases[] = {
      {{"--port", "http"}, 2},
      {{"--port", "70000"}, 2},
      {{"--fault"}, 2},
      {{"--colour", "blue"}, 2},
      {{"--fault", "/q.php=down"}, 1},
      {{"--fault", "/q.php=teapot"}, 1},
      {{"--fixtures", "/nonexistent/fixtures"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    ServerProcess server;
    ASSERT_TRUE(server.Start(c.args));
    EXPECT_EQ(server.firstLine(), "");
    EXPECT_EQ(server.Wait(), c.exitStatus);
  }
}

}  // namespace
}  // namespace tools
