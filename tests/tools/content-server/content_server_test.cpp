/*
 * Starts a ContentServer inside the test process and checks what a client gets from it over real
 * HTTP. The fixture gives each test a new server and an empty folder; its helpers build URLs on
 * the server's base, send a request and wait until it has finished. Faults are set, and kept posts
 * read back, through the server's own /_control paths. A fault stays in force until another line
 * for the same path replaces or removes it, so the order of SetFault calls and requests matters.
 */
#include "content_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/net/web_request.h"
#include "engine/net/web_request_system.h"
#include "fault_plan.h"
#include "post_log.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using engine::WebRequest;
using Json = nlohmann::json;
using Result = WebRequest::Result;

constexpr const char* kAppId = "net.quorbel.tideletplay";
// The longest a helper waits for one request. It is a limit for the test and separate from
// SetTimeout, which makes the request itself fail.
constexpr int kWaitMs = 10000;

// Reads in binary so that sizes and bytes compare exactly. A file that cannot be opened gives an
// empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Width and height from a PNG's header, or {0, 0} when the bytes are no PNG.
std::pair<int, int> PngSize(std::span<const std::uint8_t> bytes) {
  static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type, then
  // 4 each for width and height. The size is tested first so that the comparison cannot read past
  // a short answer.
  if (bytes.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin())) return {0, 0};
  // PNG stores its numbers with the highest byte first: 00 00 02 80 gives 2 * 256 + 128 = 640.
  auto word = [&](std::size_t at) { return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]; };
  return {word(16), word(20)};
}

// Owns the server and the folder of one test. The post log lies in that folder, so a test can
// compare the file on disk with what the control paths report.
class ContentServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together keep runs and tests that overlap out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("tidelet-content-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by an earlier run is cleared first. An old
    // posts.jsonl would otherwise add lines to this test's log.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ContentServerOptions options;
    options.logFile = (dir_ / "posts.jsonl").string();
    server_ = std::make_unique<ContentServer>(options);
    std::string error;
    // A fatal failure in SetUp keeps the test body from running against a server that did not
    // start.
    ASSERT_TRUE(server_->Start(error)) << error;
  }

  void TearDown() override {
    // Requests still running are ended before their server goes, and the folder is removed last
    // because the server's log file is in it.
    engine::WebRequestSystem::Instance().AbortAll();
    server_->Stop();
    fs::remove_all(dir_);
  }

  // Finished does not mean successful: a 404 or a broken connection also ends the wait, and the
  // caller reads result() and responseCode() from the returned request.
  std::shared_ptr<WebRequest> Run(std::shared_ptr<WebRequest> request) {
    request->Send();
    EXPECT_TRUE(engine::WebRequestSystem::Instance().WaitFor(*request, kWaitMs)) << request->url();
    return request;
  }
  std::shared_ptr<WebRequest> Get(const std::string& path) { return Run(WebRequest::Get(Url(path))); }
  std::shared_ptr<WebRequest> Post(const std::string& path, const std::string& body, const std::string& type) {
    return Run(WebRequest::Post(Url(path), body, type));
  }
  Json GetJson(const std::string& path) {
    auto request = Get(path);
    EXPECT_EQ(request->result(), Result::Success) << path << ": " << request->error();
    // The last argument turns exceptions off, so a body that is not JSON gives a discarded value,
    // for which is_object() is false, instead of ending the test with a throw.
    return Json::parse(request->text(), nullptr, false);
  }
  // The ASSERT leaves only this helper. After a refused fault line the test is marked as failed
  // but goes on.
  void SetFault(const std::string& line) {
    auto request = Post("/_control/fault", line, "text/plain");
    ASSERT_EQ(request->result(), Result::Success) << line << ": " << request->text();
  }
  // `path` must begin with a slash, since it is appended to the base as it is.
  std::string Url(const std::string& path) const { return server_->base() + path; }

  fs::path dir_;
  std::unique_ptr<ContentServer> server_;
};

TEST_F(ContentServerTest, VersionRecordAnswersAtBothForms) {
  for (const std::string path : {"/app/version/", "/version/"}) {
    for (const std::string form : {"phone", "tablet"}) {
      SCOPED_TRACE(path + form);
      auto request = Get(path + kAppId + "_" + form);
      ASSERT_EQ(request->result(), Result::Success) << request->error();
      // An opening "{{" left in the answer would mean that a placeholder of the fixture was not
      // filled in.
      EXPECT_EQ(request->text().find("{{"), std::string::npos);
      const Json record = Json::parse(request->text(), nullptr, false);
      ASSERT_TRUE(record.is_object());
      for (const char* member : {"app_info", "listdata", "event", "notice", "version"}) EXPECT_TRUE(record.contains(member)) << member;
      // The record has to carry an absolute URL on this very server, whose base is known only once
      // it runs.
      EXPECT_EQ(record["listdata"]["url"], Url("/cdn/list_data.json"));
      EXPECT_NE(record["notice"].get<std::string>().find(form), std::string::npos);
    }
  }
  // Three near misses: another app's id, a form that is neither phone nor tablet, and the right id
  // with no form at all.
  for (const std::string& path : {std::string("/app/version/net.other.app_phone"), "/version/" + std::string(kAppId) + "_watch",
                                 "/app/version/" + std::string(kAppId)}) {
    EXPECT_EQ(Get(path)->responseCode(), 404) << path;
  }
}

// The browser edition's page comes from another loopback port: every answer,
// a missing file's too, must be readable there. (The browser's preflight of a
// post with its own headers is played by tests/web's fetch probe.)
TEST_F(ContentServerTest, AnyOriginMayReadTheAnswers) {
  for (const std::string& path : {std::string("/cdn/list_data.json"), std::string("/no/such/file")}) {
    auto request = Get(path);
    EXPECT_EQ(request->GetResponseHeader("Access-Control-Allow-Origin"), "*") << path;
  }
}

TEST_F(ContentServerTest, ContentListNamesTheVideosItServes) {
  const Json list = GetJson("/cdn/list_data.json");
  const Json& albums = list["data"]["album_list"];
  ASSERT_TRUE(albums.is_array());
  std::set<std::string> languages;
  std::set<int> ids;
  std::map<std::string, std::uint64_t> sizes;
  for (const Json& item : albums) {
    ids.insert(item["album_item_id"].get<int>());
    languages.insert(item["lang"].get<std::string>());
    EXPECT_FALSE(item["data"]["checksum"].get<std::string>().empty());
    // Keyed by URL, so items of several languages that share a video fall together into one entry.
    // That is why the count below is 20 and not one for each item.
    sizes[item["data"]["url"].get<std::string>()] = item["data"]["size"].get<std::uint64_t>();
  }
  EXPECT_EQ(ids, (std::set<int>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
  EXPECT_EQ(languages, (std::set<std::string>{"EN", "ES", "JA", "KO", "PT", "RU", "ZH"}));
  // Ten videos in English and ten in Korean; the other languages use the English ones.
  ASSERT_EQ(sizes.size(), 20u);
  for (const auto& [url, size] : sizes) {
    SCOPED_TRACE(url);
    EXPECT_EQ(url.substr(url.size() - 4), ".mp4");
    // The folder goes into the name because both languages use the same file names:
    // ".../en/101.mp4" is saved as "en_101.mp4" and does not overwrite the Korean one.
    const fs::path target = dir_ / (fs::path(url).parent_path().filename().string() + "_" +
                                    fs::path(url).filename().string());
    auto request = Run(WebRequest::GetToFile(url, target.string()));
    ASSERT_EQ(request->result(), Result::Success) << request->error();
    EXPECT_GT(size, 0u);
    // The size in the list has to be the number of bytes really sent.
    EXPECT_EQ(fs::file_size(target), size);
    // An MP4 file opens with a box: four bytes of length, then its four-letter type.
    EXPECT_EQ(ReadFile(target).substr(4, 4), "ftyp");  // an MP4 file
  }
}

TEST_F(ContentServerTest, EventPicturesFitTheirTouchAreas) {
  const Json record = GetJson(std::string("/app/version/") + kAppId + "_phone");
  int pictures = 0;
  for (const Json& event : record["event"]) {
    const Json& dialog = event["dialog"];
    // Events with another kind of dialog have no picture to measure. The count after the loop
    // keeps the test from passing because everything was skipped.
    if (dialog["type"] != "image") continue;
    ++pictures;
    SCOPED_TRACE(event["event_id"].get<std::string>());
    auto request = Run(WebRequest::GetTexture(dialog["image"]["url"].get<std::string>()));
    ASSERT_EQ(request->result(), Result::Success) << request->error();
    EXPECT_EQ(request->GetResponseHeader("Content-Type"), "image/png");
    // The size comes from the bytes received. An answer that is no PNG gives {0, 0} and stops at
    // the next line.
    const auto [width, height] = PngSize(request->data());
    ASSERT_GT(width, 0);
    for (const char* key : {"ok_rect", "close_rect"}) {
      const std::vector<int> rect = dialog[key].get<std::vector<int>>();
      ASSERT_EQ(rect.size(), 4u) << key;
      // The rectangle is read as left, top, width, height. [20, 10, 300, 40] would need a picture
      // of at least 320 by 50.
      EXPECT_LE(rect[0] + rect[2], width) << key;
      EXPECT_LE(rect[1] + rect[3], height) << key;
    }
  }
  EXPECT_EQ(pictures, 2);
}

TEST_F(ContentServerTest, MoreAppsRecordsLeadToTheirImages) {
  for (const std::string store : {"googlemarket", "amazon"}) {
    SCOPED_TRACE(store);
    const Json version = GetJson("/moreapps/" + store + "/version.json");
    // The list is fetched from the URL in the version record and not from a path known here, so a
    // wrong link fails the test.
    auto listRequest = Run(WebRequest::Get(version["listdata"]["url"].get<std::string>()));
    ASSERT_EQ(listRequest->result(), Result::Success) << listRequest->error();
    const Json list = Json::parse(listRequest->text(), nullptr, false);
    std::set<std::string> linked;
    for (const Json& link : list["linkinfo"]) linked.insert(link["id"].get<std::string>());
    for (const auto& [array, member] : {std::pair{"banners", "img_banner"}, {"icons", "img_icon"}}) {
      // An empty array would let the loop below pass without checking anything.
      ASSERT_FALSE(list[array].empty()) << array;
      for (const Json& entry : list[array]) {
        // Each banner or icon needs an entry of the same id in "linkinfo".
        EXPECT_EQ(linked.count(entry["id"].get<std::string>()), 1u) << entry["id"];
        const Json& image = entry[member];
        auto picture = Run(WebRequest::GetTexture(image["url"].get<std::string>()));
        ASSERT_EQ(picture->result(), Result::Success) << image["url"];
        EXPECT_EQ(picture->data().size(), image["size"].get<std::uint64_t>()) << image["url"];
        EXPECT_GT(PngSize(picture->data()).first, 0) << image["url"];
      }
    }
  }
}

TEST_F(ContentServerTest, CollectsPostsAndListsThem) {
  // The line breaks and quotes are there on purpose: the body has to come back unchanged after
  // being stored inside JSON.
  const std::string eventLog = "data={\n  \"cms_id\": \"net.quorbel.tideletplay\",\n  \"log\": [{\"event\": \"start_app\"}]\n}";
  auto log = WebRequest::Post(Url("/q.php"), eventLog, "application/x-www-form-urlencoded");
  log->SetRequestHeader("Authorization", "Bearer s3cret");
  Run(log);
  EXPECT_EQ(log->responseCode(), 200);
  EXPECT_EQ(log->text(), "OK");
  auto push = Post(std::string("/") + kAppId + "/subscribe/", R"({"method": "fcm"})", "application/json");
  EXPECT_EQ(push->responseCode(), 200);
  EXPECT_TRUE(Json::parse(push->text(), nullptr, false).is_object()) << push->text();
  EXPECT_EQ(Post("/net.other.app/subscribe/", "{}", "application/json")->responseCode(), 404);

  const Json logs = GetJson("/_control/posts?path=/q.php");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0]["method"], "POST");
  EXPECT_EQ(logs[0]["body"], eventLog);
  EXPECT_EQ(logs[0]["status"], 200);
  EXPECT_EQ(logs[0]["headers"]["Content-Type"], "application/x-www-form-urlencoded");
  // The header is kept, so one can see that it was sent, but its value is masked.
  EXPECT_EQ(logs[0]["headers"]["Authorization"], "***");
  EXPECT_FALSE(logs[0]["headers"].contains("REMOTE_ADDR"));
  // Three posts were sent. The one for the other app was answered 404 and is not kept, which
  // leaves two.
  EXPECT_EQ(GetJson("/_control/posts").size(), 2u);

  // The log file has one JSON object per post, and keeps them after a reset.
  EXPECT_EQ(GetJson("/_control/reset")["cleared"], 2);
  // The reset empties only the list held by the server; the lines below read the same two posts
  // from the file.
  EXPECT_EQ(GetJson("/_control/posts").size(), 0u);
  std::istringstream lines(ReadFile(dir_ / "posts.jsonl"));
  std::vector<Json> kept;
  for (std::string line; std::getline(lines, line);) kept.push_back(Json::parse(line, nullptr, false));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0]["body"], eventLog);
  EXPECT_EQ(kept[1]["path"], std::string("/") + kAppId + "/subscribe/");
  // Masking has to hold for the file as well as for the control path.
  EXPECT_EQ(ReadFile(dir_ / "posts.jsonl").find("s3cret"), std::string::npos);
}

TEST_F(ContentServerTest, EachFaultIsSeenByTheClient) {
  struct Case {
    const char* fault;
    const char* path;
    Result result;
    long code;
    std::uint64_t bytes;  // body bytes the client got
  };
  // The `- 1` drops the literal's closing null: "fault: status 503\n" is 18 bytes. A cut body
  // still shows status 200, because the headers arrived before the connection broke, while a
  // closed connection has no status and gives 0.
  const Case cases[] = {
      {"/cdn/videos=status:503", "/cdn/videos/en/101.mp4", Result::ProtocolError, 503, sizeof("fault: status 503\n") - 1},
      {"/cdn/list_data.json=body-cut:100", "/cdn/list_data.json", Result::ConnectionError, 200, 100},
      {"/app/version=close", "/app/version/net.quorbel.tideletplay_phone", Result::ConnectionError, 0, 0},
      {"/=status:500", "/moreapps/list.json", Result::ProtocolError, 500, sizeof("fault: status 500\n") - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    SetFault(c.fault);
    auto faulty = Get(c.path);
    EXPECT_EQ(faulty->result(), c.result) << faulty->error();
    EXPECT_EQ(faulty->responseCode(), c.code);
    EXPECT_EQ(faulty->downloadedBytes(), c.bytes);

    // Takes the part before the equals sign: "/cdn/videos=status:503" gives "/cdn/videos".
    const std::string path(c.fault, std::strchr(c.fault, '='));
    SetFault(path + "=none");  // the control endpoints answer whatever "/" plays
    // The same path must work again at once. This also shows that no fault leaks into the next
    // case.
    auto healed = Get(c.path);
    EXPECT_EQ(healed->result(), Result::Success) << healed->error();
  }
}

TEST_F(ContentServerTest, DelayHoldsTheAnswerBack) {
  // The delay is in milliseconds and SetTimeout in seconds: the first client gives up after 100
  // ms, well before the answer at 800 ms. The second sets no timeout of its own and gets the
  // answer under the same fault.
  SetFault("/app/version=delay:800");
  auto impatient = WebRequest::Get(Url(std::string("/app/version/") + kAppId + "_phone"));
  impatient->SetTimeout(0.1);
  Run(impatient);
  EXPECT_EQ(impatient->result(), Result::ConnectionError);
  EXPECT_NE(impatient->error().find("timed out"), std::string::npos) << impatient->error();

  auto patient = Get(std::string("/app/version/") + kAppId + "_phone");
  EXPECT_EQ(patient->result(), Result::Success) << patient->error();
}

TEST_F(ContentServerTest, FaultedPostsAreStillKept) {
  SetFault("/q.php=status:500");
  EXPECT_EQ(Post("/q.php", "data={\"n\": 1}", "application/x-www-form-urlencoded")->responseCode(), 500);
  SetFault("/q.php=close");
  EXPECT_EQ(Post("/q.php", "data={\"n\": 2}", "application/x-www-form-urlencoded")->result(), Result::ConnectionError);

  const Json posts = GetJson("/_control/posts?path=/q.php");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0]["status"], 500);
  EXPECT_EQ(posts[0]["fault"], "status:500");
  // Status 0 stands for a post that got no answer. Its body is kept all the same.
  EXPECT_EQ(posts[1]["status"], 0);
  EXPECT_EQ(posts[1]["body"], "data={\"n\": 2}");
}

// The collector keeps an event-log post of real size, drops an event whose
// "log_uid" it recorded before and counts it; a late answer is late only:
// the post was recorded when it came in.
TEST_F(ContentServerTest, TheCollectorDropsRepeatsByTheirIdentifier) {
  const std::string pad(20000, 'p');  // over cpp-httplib's own 8 KiB limit for form posts
  // Builds one post with an event for each letter: "ab" gives two events whose log_uid values are
  // "a" and "b".
  auto post = [&](const std::string& uids) {
    std::string log;
    for (char uid : uids) log += std::string(log.empty() ? "" : ",") + R"({"event": "e", "log_uid": ")" + uid + R"("})";
    return Post("/q.php", "data={\"pad\": \"" + pad + "\", \"log\": [" + log + "]}", "application/x-www-form-urlencoded");
  };
  EXPECT_EQ(post("ab")->responseCode(), 200);
  EXPECT_EQ(post("bc")->responseCode(), 200);
  SetFault("/q.php=status:500");  // refused: not recorded, so not a repeat later
  EXPECT_EQ(post("d")->responseCode(), 500);
  SetFault("/q.php=delay:2000");
  auto late = WebRequest::Post(Url("/q.php"), "data={\"log\": [{\"event\": \"e\", \"log_uid\": \"e\"}]}",
                               "application/x-www-form-urlencoded");
  // Gives up after 200 ms of a 2000 ms delay. To the client the post has failed, so it would send
  // the event again, as the "de" post below does.
  late->SetTimeout(0.2);
  Run(late);
  EXPECT_NE(late->error().find("timed out"), std::string::npos) << late->error();
  SetFault("/q.php=none");
  EXPECT_EQ(post("de")->responseCode(), 200);

  const Json counts = GetJson("/_control/events");
  // The posts ab, bc, e and de bring 2 + 2 + 1 + 2 = 7 events. The refused d is not among them.
  // Five letters are distinct, and b and e came twice.
  EXPECT_EQ(counts, Json({{"events", 7}, {"unique", 5}, {"repeats", 2}})) << counts.dump();
  const Json posts = GetJson("/_control/posts?path=/q.php");
  // All five posts are listed, the refused one too; only its events are left out of the counts.
  ASSERT_EQ(posts.size(), 5u);
  EXPECT_EQ(posts[1]["repeats"], 1);
  EXPECT_FALSE(posts[2].contains("repeats"));  // answered 500
  EXPECT_EQ(posts[3]["status"], 200);          // kept on arrival, answered late
  EXPECT_EQ(posts[4]["repeats"], 1);           // "e" came late before; "d" never counted
}

TEST_F(ContentServerTest, MaxBodyRefusesOnlyLargerBodies) {
  SetFault("/q.php=max-body:100");
  // "data=" is 5 bytes, so 95 more make exactly 100, which is still accepted. The next line sends
  // 101 and gets 413.
  EXPECT_EQ(Post("/q.php", "data=" + std::string(95, 'x'), "application/x-www-form-urlencoded")->responseCode(), 200);
  EXPECT_EQ(Post("/q.php", "data=" + std::string(96, 'x'), "application/x-www-form-urlencoded")->responseCode(), 413);
}

TEST_F(ContentServerTest, RefusesBadFaultsAndEscapingPaths) {
  auto bad = Post("/_control/fault", "/q.php=teapot", "text/plain");
  EXPECT_EQ(bad->responseCode(), 400);
  EXPECT_NE(bad->text().find("unknown fault"), std::string::npos) << bad->text();
  // A refused line must leave no entry behind.
  EXPECT_EQ(GetJson("/_control/faults"), Json::object());

  // %2e is a dot and %2f a slash. Decoded, the first path is /cdn/../../CMakeLists.txt, which
  // climbs out of the served folder and must look like any missing file.
  for (const char* path : {"/cdn/%2e%2e/%2e%2e/CMakeLists.txt", "/%2e%2e/content_server.cpp", "/cdn/..%2f..%2fREADME.md"}) {
    EXPECT_EQ(Get(path)->responseCode(), 404) << path;
  }
}

}  // namespace
}  // namespace tools
