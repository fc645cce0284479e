/*
 * Sends real requests to servers on loopback and checks results, bodies, headers, files, redirects
 * and log lines. The fixture adds its routes, starts the server and makes a folder for downloads.
 * Handlers run on the server's threads and note what they receive in a list guarded by a mutex,
 * while the test thread sends requests and drives the shared request system until they are done.
 * That system outlives each test, so the teardown aborts what is still running before it stops the
 * server.
 */
#include "engine/net/web_request.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

#include "engine/core/log.h"
#include "engine/net/transport_policy.h"
#include "engine/net/web_request_system.h"
#include "tests/engine/net/loopback_server.h"
#include "tests/support/raw_http_server.h"

namespace engine {

// Readable failures: the results by name.
void PrintTo(WebRequest::Result result, std::ostream* out) {
  // Indexed by the number of the enumerator, so the names must keep the order of the enum. The
  // function stays outside the unnamed namespace because googletest finds it by argument-dependent
  // lookup, which looks in the namespace of the type.
  static const char* const kNames[] = {"InProgress", "Success", "ConnectionError", "ProtocolError", "DataProcessingError"};
  *out << kNames[static_cast<int>(result)];
}

namespace {

namespace fs = std::filesystem;
using Result = WebRequest::Result;

// Upper limit for a wait, in milliseconds. It is longer than the five seconds /delay may hold its
// answer.
constexpr int kWaitMs = 10000;
// Eight chunks of 16 KiB give a body of 131072 bytes. With 25 ms before each chunk it takes about
// 200 ms, so polls of 5 ms can catch it partway.
constexpr std::size_t kSlowChunk = 16 * 1024;
constexpr int kSlowChunks = 8;

WebRequestSystem& Net() { return WebRequestSystem::Instance(); }

// Gives an empty string for a file that can't be opened as well as for an empty one.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the text
// can be read back at once.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A download still in progress, or one a failure left behind: the atomic
// writer's temporary file beside its target.
bool PartialFileIn(const fs::path& dir) {
  // Depends on how the atomic writer names its files. If that changed, checks that no partial file
  // remains would pass for nothing; the test that stops a transfer also asserts that one is found,
  // and would fail.
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".", 0) == 0 && name.find(".tmp-") != std::string::npos) return true;
  }
  return false;
}

// A port nothing listens on: bound once by us, then released.
int UnusedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which lets the kernel pick a free one; getsockname then tells which.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t length = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// A copy of what a handler received, so a test can look at it after the handler has returned.
struct Seen {
  std::string method;
  std::string path;
  std::string body;
  httplib::Headers headers;
};

class WebRequestTest : public ::testing::Test {
 protected:
  // The routes are all added before Start(), because from then on the server's threads read them.
  void SetUp() override {
    auto& s = server_.server();
    s.Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello, world", "text/plain"); });
    s.Get("/picture", [](const httplib::Request&, httplib::Response& res) {
      // The length is given because the bytes contain zeros: without it the string would end after
      // the first 8 of 16.
      res.set_content(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png");
    });
    s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // The first group of the pattern: /status/404 answers with code 404 and the text "status
      // 404".
      res.status = std::stoi(req.matches[1]);
      res.set_content("status " + std::string(req.matches[1]), "text/plain");
    });
    s.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content("ok", "text/plain");
    });
    s.Get("/headers", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content("seen", "text/plain");
    });
    // A body that arrives in pieces, with or without an announced length.
    s.Get("/slow", [](const httplib::Request& req, httplib::Response& res) {
      // offset is the number of bytes sent so far, so the body ends at 131072. Returning false
      // makes httplib give up on the response.
      auto provide = [](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= kSlowChunk * kSlowChunks) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        const std::string chunk(kSlowChunk, 'x');
        return sink.write(chunk.data(), chunk.size());
      };
      if (req.has_param("chunked")) {
        res.set_chunked_content_provider("application/octet-stream", [provide](std::size_t offset, httplib::DataSink& sink) {
          if (offset >= kSlowChunk * kSlowChunks) {
            // Without an announced length httplib can't know where the body ends, so done() has to
            // say it.
            sink.done();
            return true;
          }
          return provide(offset, sink);
        });
      } else {
        res.set_content_provider(kSlowChunk * kSlowChunks, "application/octet-stream",
                                 [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) { return provide(offset, sink); });
      }
    });
    // Announces 1000 bytes, sends 400, then drops the connection.
    s.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "application/octet-stream", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        // The second call comes with offset 400; returning false there leaves the body 600 bytes
        // short of what was announced.
        if (offset >= 400) return false;
        const std::string part(400, 'c');
        return sink.write(part.data(), part.size());
      });
    });
    s.Get("/delay", [this](const httplib::Request&, httplib::Response& res) {
      // wait_for gives up the mutex while it waits, so other handlers can still record. The limit
      // of five seconds ends the wait even if nobody sets release_.
      std::unique_lock lock(mutex_);
      released_.wait_for(lock, std::chrono::seconds(5), [this] { return release_; });
      res.set_content("late", "text/plain");
    });
    s.Get(R"(/redirect/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      // Counts down: /redirect/2 leads to /redirect/1, then to /redirect/0, which answers. The
      // number is therefore the count of hops.
      const int left = std::stoi(req.matches[1]);
      if (left == 0) {
        res.set_content("arrived", "text/plain");
      } else {
        res.set_redirect("/redirect/" + std::to_string(left - 1));
      }
    });
    s.Get("/redirect-to", [](const httplib::Request& req, httplib::Response& res) {
      // httplib has already decoded the parameter, so a percent-escaped target goes out in plain
      // form.
      res.set_redirect(req.get_param_value("url"));
    });
    for (auto [path, status] : {std::pair{"/moved", 301}, {"/see-other", 303}, {"/temporary", 307}}) {
      // The status is copied by an init-capture, since C++17 lambdas can't capture a structured
      // binding by its name.
      s.Post(path, [status = status](const httplib::Request&, httplib::Response& res) { res.set_redirect("/method", status); });
    }
    // Records the request and answers with its method, which shows what a redirected POST has
    // become on arrival.
    auto method = [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content(req.method, "text/plain");
    };
    s.Get("/method", method);
    s.Post("/method", method);
    ASSERT_TRUE(server_.Start());

    // The process id and the test name keep parallel runs and tests apart. A folder left by an
    // earlier process with the same id is removed first.
    dir_ = fs::temp_directory_path() / ("tidelet-net-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  void TearDown() override {
    {
      // A handler waiting in /delay is let go first, or Stop() would have to wait for it.
      // Transfers are aborted while their server still runs, and the folder goes last, when no
      // download can write to it any more.
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    Net().AbortAll();
    server_.Stop();
    AllowInsecureHttp(false);
    fs::remove_all(dir_);
  }

  // Runs on the server's threads, hence the lock. Handlers call it before they set their answer,
  // so the entry is there by the time a test sees its request succeed.
  void Record(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    seen_.push_back({req.method, req.path, req.body, req.headers});
  }

  // Returns a copy, so the caller can read it without holding the lock.
  std::vector<Seen> SeenRequests() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

  void ClearSeen() {
    std::lock_guard lock(mutex_);
    seen_.clear();
  }

  // Sends the request and drives the request system until it is done. A wait that runs out is a
  // non-fatal failure: the unfinished request is still returned, and the caller's own checks run
  // on it.
  std::shared_ptr<WebRequest> Run(std::shared_ptr<WebRequest> request) {
    request->Send();
    EXPECT_TRUE(Net().WaitFor(*request, kWaitMs)) << request->url();
    return request;
  }

  std::string Url(const std::string& path) const { return server_.Url(path); }

  // Declared before the mutex and the list its handlers use, so it is destroyed after them.
  // TearDown() has to stop it while they still exist.
  testing::LoopbackServer<> server_;
  fs::path dir_;
  std::mutex mutex_;
  std::condition_variable released_;
  // Guarded by mutex_ and set in TearDown() to end the wait in /delay.
  bool release_ = false;
  std::vector<Seen> seen_;
};

TEST_F(WebRequestTest, GetKeepsTheBodyInMemory) {
  auto request = Run(WebRequest::Get(Url("/text")));
  EXPECT_EQ(request->result(), Result::Success);
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->text(), "hello, world");
  EXPECT_EQ(request->downloadedBytes(), 12u);
  EXPECT_EQ(request->downloadProgress(), 1.0f);
  // The lookup ignores letter case: the server sends the name as Content-Type.
  EXPECT_EQ(request->GetResponseHeader("content-type"), "text/plain");
  EXPECT_FALSE(request->isTexture());
  // A finished request no longer counts as active.
  EXPECT_EQ(Net().ActiveCount(), 0);
}

TEST_F(WebRequestTest, GetTextureKeepsThePictureBytes) {
  auto request = Run(WebRequest::GetTexture(Url("/picture")));
  ASSERT_EQ(request->result(), Result::Success);
  EXPECT_TRUE(request->isTexture());
  const std::string expected("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  ASSERT_EQ(request->data().size(), expected.size());
  // Compared as unsigned bytes: where char is signed, the first one, 0x89, would be -119 on one
  // side and 137 on the other.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), request->data().begin(),
                         [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
}

// Answers written byte by byte: a header or a trailer that begins with
// "HTTP/" is not a new status line (it used to clear the headers and the
// body, so a GET reported 200 with 0 of 5 bytes and a download an empty file).
TEST_F(WebRequestTest, HeadersAndTrailersThatLookLikeStatusLinesKeepTheAnswer) {
  testing::RawHttpServer raw;
  ASSERT_GT(raw.port(), 0);
  struct Case {
    const char* what;
    const char* answer;
    long status;
    const char* body;
    std::vector<std::pair<std::string, std::string>> headers;
  };
  // In a chunked answer the 5 is the size of "hello", the 0 ends the body, and the line after it
  // is the trailer, expected after the headers. X-Early belongs to the interim 100 answer, so it
  // must be gone once the real status line arrives.
  const Case cases[] = {
      {"a header named HTTP/2", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nHTTP/2: y\r\n\r\nhello", 200, "hello",
       {{"Content-Length", "5"}, {"HTTP/2", "y"}}},
      {"a trailer named HTTP/x",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\nHTTP/x: 1\r\n\r\n", 200, "hello",
       {{"Transfer-Encoding", "chunked"}, {"HTTP/x", "1"}}},
      {"a trailer kept after the headers",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\nX-Sum: 2\r\n\r\n", 200, "hi",
       {{"Transfer-Encoding", "chunked"}, {"X-Sum", "2"}}},
      {"a 100 Continue before the answer",
       "HTTP/1.1 100 Continue\r\nX-Early: 1\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 200, "ok",
       {{"Content-Length", "2"}}},
  };
  for (const Case& c : cases) {
    raw.SetAnswer(c.answer);
    auto request = Run(WebRequest::Get(raw.Url("/answer")));
    EXPECT_EQ(request->result(), Result::Success) << c.what << ": " << request->error();
    EXPECT_EQ(request->responseCode(), c.status) << c.what;
    EXPECT_EQ(request->text(), c.body) << c.what;
    EXPECT_EQ(request->responseHeaders(), c.headers) << c.what;

    // The same answer once more, this time into a file. The name is shared by the cases, so each
    // download after the first also replaces an older file.
    const fs::path file = dir_ / "answer.bin";
    auto download = Run(WebRequest::GetToFile(raw.Url("/answer"), file.string()));
    EXPECT_EQ(download->result(), Result::Success) << c.what;
    std::ifstream in(file, std::ios::binary);
    // The empty braces are a default-constructed iterator, which marks the end of the stream.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.body) << c.what << ": the downloaded file";
  }
}

TEST_F(WebRequestTest, StatusCodesDecideTheResult) {
  struct Case {
    int status;
    Result result;
  };
  // A 302 without a Location is an answer of its own, not a hop.
  for (const Case& c : {Case{200, Result::Success}, Case{204, Result::Success}, Case{302, Result::Success},
                        Case{400, Result::ProtocolError}, Case{404, Result::ProtocolError},
                        Case{500, Result::ProtocolError}, Case{503, Result::ProtocolError}}) {
    SCOPED_TRACE(c.status);
    auto request = Run(WebRequest::Get(Url("/status/" + std::to_string(c.status))));
    EXPECT_EQ(request->result(), c.result);
    EXPECT_EQ(request->responseCode(), c.status);
    if (c.result == Result::ProtocolError) {
      // The error has to name the code, so that a log or a message shows which status came back.
      EXPECT_NE(request->error().find(std::to_string(c.status)), std::string::npos) << request->error();
      EXPECT_EQ(request->text(), "status " + std::to_string(c.status));  // an error page stays readable
    }
  }
}

TEST_F(WebRequestTest, RefusedConnectionIsAConnectionError) {
  auto request = Run(WebRequest::Get("http://127.0.0.1:" + std::to_string(UnusedPort()) + "/text"));
  EXPECT_EQ(request->result(), Result::ConnectionError);
  // No status line ever arrived, so the code stays 0.
  EXPECT_EQ(request->responseCode(), 0);
  EXPECT_FALSE(request->error().empty());
}

TEST_F(WebRequestTest, PostDeliversBodyAndHeadersByteForByte) {
  // Past the size where libcurl would wait for "100 Continue", with bytes a
  // text transport would mangle.
  std::string body = "data={\n  \"event\": \"start_app\",\n  \"name\": \"\xED\x95\x9C\xEA\xB5\xAD\"\n}\r\n";
  // Appended on its own, because a zero inside the literal would end the string there.
  body.push_back('\0');
  body += std::string(3000, 'z');
  auto request = WebRequest::Post(Url("/echo"), body, "application/x-www-form-urlencoded");
  request->SetRequestHeader("X-Trace", "abc-123");
  Run(request);
  ASSERT_EQ(request->result(), Result::Success);
  const auto seen = SeenRequests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, body);
  auto header = [&](const char* name) {
    auto found = seen[0].headers.find(name);
    return found == seen[0].headers.end() ? std::string("<none>") : found->second;
  };
  EXPECT_EQ(header("Content-Type"), "application/x-www-form-urlencoded");
  // Counts the zero byte and all that follows it, so a body cut at the zero would show here.
  EXPECT_EQ(header("Content-Length"), std::to_string(body.size()));
  EXPECT_EQ(header("X-Trace"), "abc-123");
  EXPECT_EQ(header("Expect"), "<none>");
}

TEST_F(WebRequestTest, HeadersThatWouldAddLinesAreRefused) {
  // Capturing starts before the headers are set, so a refusal is counted whenever it is logged.
  LogCapture log;
  auto request = WebRequest::Get(Url("/headers"));
  request->SetRequestHeader("X-Evil", "a\r\nInjected: yes");
  request->SetRequestHeader("Bad:Name", "x");
  request->SetRequestHeader("X-Good", "fine");
  Run(request);
  const auto seen = SeenRequests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].headers.count("Injected"), 0u);
  EXPECT_EQ(seen[0].headers.count("X-Evil"), 0u);
  // Sent as it stands, "Bad:Name: x" would be read as a header called Bad, so that is the name to
  // look for.
  EXPECT_EQ(seen[0].headers.count("Bad"), 0u);
  EXPECT_EQ(seen[0].headers.count("X-Good"), 1u);
  // One each for X-Evil and Bad:Name. The request itself still goes out, with the good header.
  EXPECT_EQ(log.Count("refused"), 2);
}

TEST_F(WebRequestTest, GetToFileRenamesOnlyOnSuccess) {
  const fs::path target = dir_ / "video.mp4";
  // An older file at the target shows that a successful download replaces it.
  WriteFile(target, "old copy");
  auto request = Run(WebRequest::GetToFile(Url("/text"), target.string()));
  ASSERT_EQ(request->result(), Result::Success) << request->error();
  EXPECT_EQ(ReadFile(target), "hello, world");
  EXPECT_FALSE(PartialFileIn(dir_));
  // The body went to the file and isn't kept in memory as well, though its bytes are still
  // counted.
  EXPECT_EQ(request->text(), "");
  EXPECT_EQ(request->downloadedBytes(), 12u);
}

TEST_F(WebRequestTest, FailedGetToFileLeavesNoFile) {
  struct Case {
    const char* name;
    std::string url;
    Result result;
  };
  const Case cases[] = {
      {"not found", Url("/status/404"), Result::ProtocolError},
      {"body cut short", Url("/cut"), Result::ConnectionError},
      {"refused", "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/text", Result::ConnectionError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two targets cover both sides of a failure: a file that did not exist must not appear,
    // and one that did must keep its old text. /cut matters most here, as it fails after 400 bytes
    // have been sent.
    const fs::path fresh = dir_ / "fresh.bin";
    const fs::path kept = dir_ / "kept.bin";
    WriteFile(kept, "old copy");
    for (const fs::path& target : {fresh, kept}) {
      auto request = Run(WebRequest::GetToFile(c.url, target.string()));
      EXPECT_EQ(request->result(), c.result) << request->error();
      EXPECT_FALSE(PartialFileIn(dir_));
    }
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(ReadFile(kept), "old copy");
  }
}

TEST_F(WebRequestTest, GetToFileMakesAMissingFolderAndFailsWhereNoneCanBeMade) {
  const fs::path made = dir_ / "missing" / "video.mp4";
  EXPECT_EQ(Run(WebRequest::GetToFile(Url("/text"), made.string()))->result(), Result::Success);
  EXPECT_EQ(ReadFile(made), "hello, world");
  WriteFile(dir_ / "plain", "a file where a folder should be");
  // "plain" is a file, so no folder can be made in its place. The fault is on this side, which is
  // why the result is DataProcessingError and not a connection error.
  const fs::path target = dir_ / "plain" / "video.mp4";
  auto request = Run(WebRequest::GetToFile(Url("/text"), target.string()));
  EXPECT_EQ(request->result(), Result::DataProcessingError);
  EXPECT_NE(request->error().find("plain"), std::string::npos) << request->error();
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(WebRequestTest, ProgressRisesToOne) {
  struct Case {
    const char* path;
    bool announced;
  };
  // With an announced length, progress is a fraction: one chunk of eight is 16384 / 131072 =
  // 0.125. Without one it can only be 0 before the body starts and -1 while the total is unknown.
  for (const Case& c : {Case{"/slow", true}, Case{"/slow?chunked=1", false}}) {
    SCOPED_TRACE(c.path);
    auto request = WebRequest::Get(Url(c.path));
    request->Send();
    std::vector<float> samples;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    // Polls in short steps and notes the progress after each. The deadline ends the loop if the
    // transfer hangs, and the check of the result then fails.
    while (!request->isDone() && std::chrono::steady_clock::now() < deadline) {
      Net().WaitAndPoll(5);
      samples.push_back(request->downloadProgress());
    }
    ASSERT_EQ(request->result(), Result::Success) << request->error();
    EXPECT_EQ(request->downloadProgress(), 1.0f);
    EXPECT_EQ(request->downloadedBytes(), kSlowChunk * kSlowChunks);
    samples.pop_back();  // the sample taken once done
    bool sawPart = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (c.announced) {
        EXPECT_GE(samples[i], 0.0f);
        // Strictly below 1 until the request is done, so 1 can be taken as the end.
        EXPECT_LT(samples[i], 1.0f);
        if (i > 0) {
          EXPECT_GE(samples[i], samples[i - 1]);
        }
        // Zeros alone would satisfy the checks above, so at least one sample must come from the
        // middle of the body.
        sawPart = sawPart || samples[i] > 0.0f;
      } else {
        EXPECT_TRUE(samples[i] == 0.0f || samples[i] == -1.0f) << samples[i];
        sawPart = sawPart || samples[i] == -1.0f;
      }
    }
    EXPECT_TRUE(sawPart) << "no sample while the body was arriving";
  }
}

TEST_F(WebRequestTest, PlainHttpToOtherHostsIsRefusedBeforeAnyTraffic) {
  // The plus turns each lambda into a function pointer. That gives both the same type, which the
  // list of the loop needs.
  for (auto make : {+[] { return WebRequest::Get("http://192.0.2.1/app/version/x_phone"); },
                    +[] { return WebRequest::Post("http://192.0.2.1/q.php", "data={}", "text/plain"); }}) {
    auto request = make();
    request->Send();
    // Done inside Send: libcurl never saw it, so nothing went on the wire.
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), Result::ConnectionError);
    EXPECT_EQ(request->error(), "plain http refused for 192.0.2.1: set allow-insecure-http to permit it");
    EXPECT_EQ(Net().ActiveCount(), 0);
  }

  AllowInsecureHttp(true);
  auto allowed = WebRequest::Get("http://192.0.2.1/app/version/x_phone");
  allowed->Send();
  // The same URL as before is now taken on and stays active, so the refusal came from the switch
  // alone.
  EXPECT_FALSE(allowed->isDone());
  EXPECT_EQ(Net().ActiveCount(), 1);
  allowed->Abort();  // before any Poll: still nothing sent
  EXPECT_EQ(allowed->error(), "aborted");
}

TEST_F(WebRequestTest, RedirectsAreFollowedUpToFive) {
  auto five = Run(WebRequest::Get(Url("/redirect/5")));
  EXPECT_EQ(five->result(), Result::Success) << five->error();
  EXPECT_EQ(five->text(), "arrived");
  EXPECT_EQ(five->responseCode(), 200);

  auto six = Run(WebRequest::Get(Url("/redirect/6")));
  // The limit gives a connection error, although the server answered each hop.
  EXPECT_EQ(six->result(), Result::ConnectionError);
  EXPECT_NE(six->error().find("too many redirects"), std::string::npos) << six->error();
}

TEST_F(WebRequestTest, RedirectedPostsBehaveAsInBrowsers) {
  struct Case {
    const char* path;
    const char* method;
    const char* body;
  };
  // After 301 and 303 the POST goes on as a GET without a body, while 307 repeats both method and
  // body.
  for (const Case& c : {Case{"/moved", "GET", ""}, Case{"/see-other", "GET", ""}, Case{"/temporary", "POST", "payload"}}) {
    SCOPED_TRACE(c.path);
    ClearSeen();
    auto request = Run(WebRequest::Post(Url(c.path), "payload", "text/plain"));
    ASSERT_EQ(request->result(), Result::Success) << request->error();
    const auto seen = SeenRequests();
    // The routes that redirect don't record, so one entry is expected although two requests were
    // made.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, c.method);
    EXPECT_EQ(seen[0].body, c.body);
  }
}

TEST_F(WebRequestTest, RedirectToPlainHttpElsewhereIsRefused) {
  auto request = Run(WebRequest::Get(Url("/redirect-to?url=http%3A%2F%2F192.0.2.1%2Fcdn%2Fx.mp4")));
  EXPECT_EQ(request->result(), Result::ConnectionError);
  // The hop was refused, so the code is still that of the redirect itself.
  EXPECT_EQ(request->responseCode(), 302);
  EXPECT_NE(request->error().find("plain http refused for 192.0.2.1"), std::string::npos) << request->error();
}

TEST_F(WebRequestTest, CredentialsStayWithTheirOrigin) {
  const std::string port = std::to_string(server_.port());
  struct Case {
    std::string target;
    bool keepsCredentials;
  };
  for (const Case& c : {Case{"http://127.0.0.1:" + port + "/headers", true}, Case{"http://localhost:" + port + "/headers", false}}) {
    SCOPED_TRACE(c.target);
    ClearSeen();
    auto request = WebRequest::Get(Url("/redirect-to?url=" + c.target));
    request->SetRequestHeader("Authorization", "Bearer s3cret");
    request->SetRequestHeader("X-Other", "kept");
    Run(request);
    ASSERT_EQ(request->result(), Result::Success) << request->error();
    const auto seen = SeenRequests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].headers.count("Authorization"), c.keepsCredentials ? 1u : 0u);
    EXPECT_EQ(seen[0].headers.count("X-Other"), 1u);
  }
}

// A certificate for 127.0.0.1 that no one vouches for.
struct SelfSigned {
  // The struct owns the key and the certificate and frees them in its destructor, so it should be
  // handed on by reference, not copied.
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  SelfSigned() {
    // The field counts from zero, so 2 means version 3, the one that can carry extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from a minute ago until an hour from now, so the dates can't be what makes
    // verification fail.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, which is what makes the certificate self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // With the address as an alternative name the certificate fits the host, which leaves the
    // unknown issuer as the reason to refuse it.
    if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1")) {
      X509_add_ext(cert, san, -1);
      // X509_add_ext stores a copy, so the extension made here is still ours to free.
      X509_EXTENSION_free(san);
    }
    // Signing comes last because the signature covers the fields set above; a later change would
    // make it invalid.
    X509_sign(cert, key, EVP_sha256());
  }
  ~SelfSigned() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

TEST_F(WebRequestTest, HttpsWithAnUntrustedCertificateFailsVerification) {
  // Declared before the server, so the key and the certificate are freed only after it is
  // destroyed.
  SelfSigned identity;
  testing::LoopbackServer<httplib::SSLServer> tls(identity.cert, identity.key);
  bool served = false;
  tls.server().Get("/text", [&](const httplib::Request&, httplib::Response& res) {
    served = true;
    res.set_content("secret", "text/plain");
  });
  // Tells a bad key or certificate in the setup apart from the failed verification the test is
  // after.
  ASSERT_TRUE(tls.server().is_valid());
  ASSERT_TRUE(tls.Start());
  auto request = Run(WebRequest::Get(tls.Url("/text", "https")));
  EXPECT_EQ(request->result(), Result::ConnectionError);
  EXPECT_NE(request->error().find("certificate"), std::string::npos) << request->error();
  EXPECT_EQ(request->text(), "");
  // The client gives up during the TLS handshake, before it sends a request, so the route never
  // runs.
  EXPECT_FALSE(served);
}

TEST_F(WebRequestTest, StoppingATransferDiscardsItsPartialFile) {
  struct Case {
    const char* name;
    std::function<void(WebRequest&)> stop;
  };
  const Case cases[] = {{"Abort", [](WebRequest& r) { r.Abort(); }}, {"AbortAll", [](WebRequest&) { Net().AbortAll(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = dir_ / "slow.bin";
    auto request = WebRequest::GetToFile(Url("/slow"), target.string());
    request->Send();
    // Waits for the first bytes only. The whole body takes about 200 ms, so the transfer is then
    // still under way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (request->downloadedBytes() == 0 && std::chrono::steady_clock::now() < deadline) Net().WaitAndPoll(5);
    // Without this the later check that no partial file remains could pass because none was ever
    // made.
    ASSERT_TRUE(PartialFileIn(dir_));
    c.stop(*request);
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), Result::ConnectionError);
    EXPECT_EQ(request->error(), "aborted");
    EXPECT_EQ(Net().ActiveCount(), 0);
    EXPECT_FALSE(PartialFileIn(dir_));
    EXPECT_FALSE(fs::exists(target));
  }
  // Abort() also ends a request that was never sent.
  auto unsent = WebRequest::Get(Url("/text"));
  unsent->Abort();
  EXPECT_TRUE(unsent->isDone());
  EXPECT_EQ(unsent->result(), Result::ConnectionError);
}

TEST_F(WebRequestTest, TimeoutEndsASlowAnswer) {
  auto request = WebRequest::Get(Url("/delay"));
  // In seconds: 0.3 against the five that /delay may wait. The handler is still waiting when the
  // request ends, and TearDown() lets it go.
  request->SetTimeout(0.3);
  Run(request);
  EXPECT_EQ(request->result(), Result::ConnectionError);
  EXPECT_NE(request->error().find("timed out"), std::string::npos) << request->error();
}

TEST_F(WebRequestTest, RequestsFinishAfterTheirCreatorLetsGo) {
  // The only shared_ptr held here is gone after this statement, so the request system must keep
  // the request alive until it is done.
  WebRequest::Post(Url("/echo"), "fire and forget", "text/plain")->Send();
  EXPECT_EQ(Net().ActiveCount(), 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (Net().ActiveCount() > 0 && std::chrono::steady_clock::now() < deadline) Net().WaitAndPoll(20);
  const auto seen = SeenRequests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, "fire and forget");
}

TEST_F(WebRequestTest, EachRequestIsLoggedWithoutItsSecrets) {
  const LogLevel before = Log::GetLevel();
  Log::SetLevel(LogLevel::Debug);
  LogCapture log;
  Run(WebRequest::Get(Url("/text?token=s3cret&page=2")));
  Run(WebRequest::Get(Url("/status/404")));
  // Put back before the assertions, so that a fatal failure can't leave the level at Debug for
  // later tests.
  Log::SetLevel(before);

  std::vector<std::string> lines;
  for (const std::string& line : log.Lines()) {
    // Checked on each captured line, not just the request lines, as a secret could slip out in
    // another message.
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    if (line.find("web request GET") != std::string::npos) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 2u);
  // The time taken differs from run to run, so the match stops before it and the next check looks
  // only for its unit.
  EXPECT_NE(lines[0].find(Url("/text?token=***&page=2") + " -> 200, 12 bytes, "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" ms"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(Url("/status/404") + " -> protocol error 404"), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace engine
