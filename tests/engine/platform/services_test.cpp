// The stand-ins of the analytics, messaging, remote-value and launch-link
// services, and the queue that brings their results back to the main thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/platform/desktop/desktop_analytics.h"
#include "engine/platform/desktop/desktop_launch_links.h"
#include "engine/platform/desktop/desktop_messaging.h"
#include "engine/platform/desktop/desktop_remote_config.h"
#include "engine/platform/fake/fake_messaging.h"
#include "engine/platform/fake/fake_remote_config.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/platform/platform.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// The first task posts 3 while the queue is being run. That run still ends after 1 and 2, which
// leaves one task pending, so a task that keeps posting itself cannot hold up a frame for ever.
TEST(MainThreadQueue, RunsInOrderAndLeavesWhatTasksPostForTheNextRun) {
  MainThreadQueue queue;
  std::vector<int> ran;
  queue.Post([&] {
    ran.push_back(1);
    queue.Post([&] { ran.push_back(3); });
  });
  queue.Post([&] { ran.push_back(2); });
  queue.RunPending();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(queue.PendingCount(), 1u);
  queue.RunPending();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

class ServicesTest : public engine::testing::EngineTest {
 protected:
  // Passing the engine lets the tests bring completions in with StepFrames.
  void SetUp() override { Platform::InstallForTests(&engine()); }
  std::string Dir() const { return harness.dataDir().string(); }
  // The temporary stream is destroyed at the end of the statement, so the text is flushed and the
  // file closed before a service reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(harness.dataDir() / name) << text; }
  // Reads a file with one JSON document per line. A line that does not parse throws and fails the
  // test, and a missing file gives an empty list.
  std::vector<json> JsonLines(const std::string& name) {
    std::vector<json> out;
    std::ifstream in(harness.dataDir() / name);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
  }
};

TEST_F(ServicesTest, AnalyticsGoToTheLogAndOneJsonLineEach) {
  DesktopAnalytics analytics(Dir());
  analytics.LogEvent("game_tap", {{"type", "bread"}, {"again", "no"}});
  analytics.SetScreen("game_bread");
  analytics.SetUserProperty("lang", "ko");
  // Switching collection off drops later events from both the log and the file, and the switch
  // itself writes no line. Of the seven calls, four therefore leave a line: two events, one screen
  // and one user property.
  analytics.SetCollectionEnabled(false);
  analytics.LogEvent("not_sent");
  analytics.SetCollectionEnabled(true);
  analytics.LogEvent("main_first_enter");

  EXPECT_TRUE(log().Contains("[analytics] event game_tap type=bread again=no"));
  EXPECT_TRUE(log().Contains("[analytics] screen game_bread"));
  EXPECT_FALSE(log().Contains("not_sent"));
  // Read while the analytics object is still alive, so each line must have reached the file
  // without waiting for its destructor.
  auto lines = JsonLines(DesktopAnalytics::kFileName);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["kind"], "event");
  EXPECT_EQ(lines[0]["name"], "game_tap");
  EXPECT_EQ(lines[0]["params"]["type"], "bread");
  // This works because json is ordered_json here: the default type sorts its keys and would put
  // "again" before "type".
  EXPECT_EQ(lines[0]["params"].begin().key(), "type") << "parameters keep their order";
  EXPECT_EQ(lines[1]["kind"], "screen");
  EXPECT_EQ(lines[2]["kind"], "user_property");
  EXPECT_EQ(lines[3]["name"], "main_first_enter");
  EXPECT_TRUE(lines[3]["params"].empty());
}

TEST_F(ServicesTest, MessagingTopicsCompleteNextFrameAndAreKept) {
  std::string token;
  {
    // The block ends the life of the first instance, so the second one can learn the topics and
    // the token only from the data folder.
    DesktopMessaging messaging(Dir());
    std::vector<std::string> done;
    messaging.SetTokenHandler([&](const std::string& t) { token = t; });
    messaging.Subscribe("qb_lang_ko", [&](bool ok, const std::string&) { done.push_back(ok ? "ok" : "failed"); });
    // The space and the exclamation mark make the name invalid. The refusal still comes through
    // the callback on the next frame, in its turn, and the topic is not added to the list.
    messaging.Subscribe("bad topic!", [&](bool ok, const std::string& e) { done.push_back(ok ? "ok" : e); });
    messaging.Subscribe("qb_tz_9", nullptr);
    EXPECT_TRUE(done.empty()) << "subscribing completes on a later frame";
    // The token also arrives with the first frame: until then Token() is empty and the handler has
    // not been called.
    EXPECT_TRUE(messaging.Token().empty());
    StepFrames(1);
    EXPECT_EQ(done, (std::vector<std::string>{"ok", "invalid topic name"}));
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(messaging.Token(), token);
    EXPECT_EQ(messaging.Topics(), (std::vector<std::string>{"qb_lang_ko", "qb_tz_9"}));
    messaging.Unsubscribe("qb_lang_ko", nullptr);
    StepFrames(1);
  }
  DesktopMessaging again(Dir());
  // The kept topics are there right after construction, before any frame; the token is handed to
  // the new handler one frame later.
  EXPECT_EQ(again.Topics(), (std::vector<std::string>{"qb_tz_9"}));
  std::string second;
  again.SetTokenHandler([&](const std::string& t) { second = t; });
  StepFrames(1);
  EXPECT_EQ(second, token) << "the token stays across runs";
  EXPECT_EQ(log().Count(token), 0) << "the token is not written to the log";
}

TEST_F(ServicesTest, FakeMessagingFailsTheTopicsItIsTold) {
  FakeMessaging messaging;
  messaging.SetFailing("qb_tz_8", "network down");
  std::vector<std::string> results;
  auto record = [&](bool ok, const std::string& e) { results.push_back(ok ? "ok" : e); };
  messaging.Subscribe("qb_tz_8", record);
  messaging.Subscribe("qb_lang_ko", record);
  // A failing topic fails for Unsubscribe as well as Subscribe. Failed calls are still recorded,
  // which makes three calls but only one topic.
  messaging.Unsubscribe("qb_tz_8", record);
  StepFrames(1);
  EXPECT_EQ(results, (std::vector<std::string>{"network down", "ok", "network down"}));
  EXPECT_EQ(messaging.Topics(), (std::vector<std::string>{"qb_lang_ko"}));
  EXPECT_EQ(messaging.calls().size(), 3u);
}

// Values pass through two stages: SetFetched only stores them, and Activate puts them over the
// defaults. An unknown key reads as 0, empty text or false.
TEST(RemoteValues, ConvertTextLikeTheService) {
  RemoteValues v;
  v.SetDefault("interstitial_frequency", int64_t{3});
  v.SetDefault("name", "tidelet");
  v.SetDefault("on", true);
  EXPECT_EQ(v.Int("interstitial_frequency"), 3);
  EXPECT_EQ(v.String("name"), "tidelet");
  EXPECT_TRUE(v.Bool("on"));
  EXPECT_EQ(v.Int("missing"), 0);
  EXPECT_EQ(v.String("missing"), "");
  EXPECT_FALSE(v.Bool("missing"));

  v.SetFetched({{"interstitial_frequency", "-9000000000"}, {"name", "7x"}, {"on", "NO"}, {"yes", "Y"}});
  EXPECT_EQ(v.Int("interstitial_frequency"), 3) << "fetched values wait for activation";
  EXPECT_TRUE(v.Activate());
  EXPECT_FALSE(v.Activate()) << "nothing new to activate";
  // This number does not fit in 32 bits, so the value has to be kept as 64 bits all the way.
  EXPECT_EQ(v.Int("interstitial_frequency"), -9000000000LL);
  // "7x" is not read as 7: one stray character makes the whole text count as no number.
  EXPECT_EQ(v.Int("name"), 0) << "text that is not a whole number reads as 0";
  EXPECT_FALSE(v.Bool("on"));
  EXPECT_TRUE(v.Bool("yes"));
}

TEST_F(ServicesTest, RemoteConfigFetchReadsTheDataFolderFileNextFrame) {
  // A number, a text and a bool are used so that each typed getter is checked against its own JSON
  // type.
  Write(DesktopRemoteConfig::kFileName, R"({"interstitial_frequency": 5, "title": "Hi", "flag": true})");
  DesktopRemoteConfig config(Dir());
  config.Values().SetDefault("interstitial_frequency", int64_t{3});
  std::optional<RemoteFetchResult> result;
  config.Fetch([&](const RemoteFetchResult& r) { result = r; });
  EXPECT_FALSE(result);
  StepFrames(1);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->completed);
  EXPECT_FALSE(result->faulted);
  // The fetch has completed, but the default 3 holds until Activate brings in the 5.
  EXPECT_EQ(config.GetInt("interstitial_frequency"), 3);
  EXPECT_TRUE(config.Activate());
  EXPECT_EQ(config.GetInt("interstitial_frequency"), 5);
  EXPECT_EQ(config.GetString("title"), "Hi");
  EXPECT_TRUE(config.GetBool("flag"));
}

TEST_F(ServicesTest, RemoteConfigWithADamagedFileFaultsAndKeepsItsValues) {
  // The array is never closed, so parsing fails. The fault is reported through the result, and
  // Activate then has nothing to bring in.
  Write(DesktopRemoteConfig::kFileName, "[1, 2");
  DesktopRemoteConfig config(Dir());
  config.Values().SetDefault("interstitial_frequency", int64_t{3});
  std::optional<RemoteFetchResult> result;
  config.Fetch([&](const RemoteFetchResult& r) { result = r; });
  StepFrames(1);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->faulted);
  EXPECT_FALSE(config.Activate());
  EXPECT_EQ(config.GetInt("interstitial_frequency"), 3);
  EXPECT_TRUE(log().Contains("remote config: fetch failed"));
}

// 100,000 levels used to overflow the stack while the values were copied out.
TEST_F(ServicesTest, RemoteConfigNestedTooDeepFaultsWithTheReason) {
  // The brackets are balanced, so the text is valid JSON and the depth alone makes the fetch
  // fault.
  Write(DesktopRemoteConfig::kFileName, "{\"k\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
  DesktopRemoteConfig config(Dir());
  std::optional<RemoteFetchResult> result;
  config.Fetch([&](const RemoteFetchResult& r) { result = r; });
  StepFrames(1);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->faulted);
  EXPECT_EQ(result->error, "remote_config.json is nested deeper than 128 levels");
}

TEST_F(ServicesTest, RemoteConfigWithoutAFileKeepsTheDefaults) {
  DesktopRemoteConfig config(Dir());
  config.Values().SetDefault("interstitial_frequency", int64_t{3});
  std::optional<RemoteFetchResult> result;
  config.Fetch([&](const RemoteFetchResult& r) { result = r; });
  StepFrames(1);
  ASSERT_TRUE(result);
  // A missing file is no fault, unlike a damaged one: the fetch ends normally and brings no
  // values.
  EXPECT_FALSE(result->faulted);
  config.Activate();
  EXPECT_EQ(config.GetInt("interstitial_frequency"), 3);
}

TEST_F(ServicesTest, FakeRemoteConfigServesTheTestsValues) {
  FakeRemoteConfig config;
  config.SetServerValues({{"k", "8"}});
  // Activating inside the callback works because the fetched values are already stored when it
  // runs.
  config.Fetch([&](const RemoteFetchResult&) { config.Activate(); });
  StepFrames(1);
  EXPECT_EQ(config.GetInt("k"), 8);
  config.SetFetchFails(true);
  std::optional<bool> faulted;
  config.Fetch([&](const RemoteFetchResult& r) { faulted = r.faulted; });
  StepFrames(1);
  EXPECT_EQ(faulted, true);
}

// LaunchUrl only looks at the URL, while TakeLaunchUrl hands it out once and then returns empty
// text. Links that arrive through Deliver are queued instead, and reach the handler on a frame.
TEST_F(ServicesTest, LaunchUrlIsTakenOnceAndLinksReachTheHandlerOnce) {
  DesktopLaunchLinks links;
  links.SetLaunchUrl("tideletplay://open?x=1");
  EXPECT_TRUE(log().Contains("launch url : tideletplay://open?x=1"));
  EXPECT_EQ(links.LaunchUrl(), "tideletplay://open?x=1");
  EXPECT_EQ(links.TakeLaunchUrl(), "tideletplay://open?x=1");
  EXPECT_EQ(links.TakeLaunchUrl(), "");
  EXPECT_EQ(links.LaunchUrl(), "tideletplay://open?x=1") << "the launch URL itself stays readable";

  links.SetLaunchUrl("tideletplay://open\n--x");
  EXPECT_EQ(links.LaunchUrl(), "tideletplay://open?x=1") << "a URL with a line break is refused";

  std::vector<std::string> got;
  links.Deliver("https://example.test/early");  // before any handler: waits
  links.SetLinkHandler([&](const std::string& url) { got.push_back(url); });
  links.Deliver("https://example.test/later");
  // Setting the handler does not flush the waiting link, and Deliver does not call the handler
  // directly; both links arrive on the next frame in the order they came.
  EXPECT_TRUE(got.empty());
  StepFrames(1);
  EXPECT_EQ(got, (std::vector<std::string>{"https://example.test/early", "https://example.test/later"}));
  // More frames must not deliver the same links again.
  StepFrames(3);
  EXPECT_EQ(got.size(), 2u);
}

}  // namespace
}  // namespace engine
