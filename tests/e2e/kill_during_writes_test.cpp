// 50 kills with SIGKILL at random moments while a child process writes the
// stored preferences and stores and forgets events as fast as it can. After
// each kill: the preferences file reads and is the last version the child
// saw written or the one it was writing; every store file reads; every event
// the child saw stored is still there unless the child had started to
// forget it (as a delivered post does). The moments come from the random
// service's stream "kill_test" under a fixed seed, so a failing run repeats.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "app/util/event_log_store.h"
#include "engine/core/file_io.h"
#include "engine/core/random.h"
#include "engine/data/player_prefs.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 50;

class KillDuringWrites : public engine::testing::EngineTest {
 protected:
  fs::path prefsFile() const { return harness.dataDir() / "prefs.json"; }
  fs::path storeFolder() const { return harness.dataDir() / "my_app_data" / "event_log_queue"; }

  // The child: writes and reports each finished step on `out`, one line each:
  // "P n" preferences version n saved, "A n" event n stored, "F a b" events a
  // to b about to be forgotten (every second step, one event: the store grows
  // slowly, and both kinds of write are under way when the kill comes).
  [[noreturn]] void Child(int out, long long from) {
    engine::PlayerPrefs::Open(prefsFile().string());
    EventLogStore store(storeFolder().string());
    auto say = [out](const std::string& line) {
      const std::string text = line + "\n";
      if (::write(out, text.data(), text.size()) < 0) _exit(3);
    };
    for (long long n = from;; ++n) {
      engine::PlayerPrefs::SetInt("version", static_cast<int>(n));
      // Big enough that a torn write would show.
      engine::PlayerPrefs::SetString("payload", std::string(3000, static_cast<char>('a' + n % 26)));
      engine::PlayerPrefs::Save();
      say("P " + std::to_string(n));
      if (!store.Add({QBEventLog("kill_test", "2024-03-10 15:20:00", EventData{{"n", n}}, "k" + std::to_string(n))}))
        _exit(4);
      say("A " + std::to_string(n));
      if ((n - from) % 2 == 1) {
        // A post delivered: the oldest go.
        std::vector<QBEventLog> oldest = store.Oldest(1, 1 << 20);
        if (oldest.empty()) continue;
        std::vector<std::string> uids;
        for (const QBEventLog& e : oldest) uids.push_back(e.uid);
        const long long a = std::get<long long>(oldest.front().data->front().second);
        const long long b = std::get<long long>(oldest.back().data->front().second);
        say("F " + std::to_string(a) + " " + std::to_string(b));
        if (!store.Forget(uids)) _exit(5);
      }
    }
  }
};

TEST_F(KillDuringWrites, EveryFileIsOldOrNewAndNoStoredEventIsLost) {
  engine::Random::Seed(20261225);
  engine::RandomStream& moments = engine::Random::Stream("kill_test");
  std::set<long long> stored;     // seen stored, not yet being forgotten
  std::set<long long> forgetting;  // a forget of them started
  long long lastPrefs = -1;
  long long next = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeEnds[0]);
      Child(pipeEnds[1], next);
    }
    ::close(pipeEnds[1]);
    // Once the child has stored its first event, at a random moment of what follows.
    std::string said;
    char buffer[4096];
    while (said.find("A ") == std::string::npos) {
      const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      said.append(buffer, static_cast<size_t>(n));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(moments.Range(0, 40000)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);

    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    std::istringstream lines(said);
    std::string kind;
    long long last = next - 1;
    // The version the child was writing when killed: the one after its last
    // saved, or its first.
    long long writing = next;
    while (lines >> kind) {
      long long a = 0, b = 0;
      lines >> a;
      if (kind == "P") lastPrefs = a, writing = a + 1;
      if (kind == "A") stored.insert(a), last = std::max(last, a);
      if (kind == "F") {
        lines >> b;
        for (long long n = a; n <= b; ++n) stored.erase(n), forgetting.insert(n);
      }
    }

    // The preferences: whole, and the last version saved or the one being saved.
    long long version = lastPrefs;
    engine::FileRead prefs = engine::FileIO::Read(prefsFile().string());
    ASSERT_TRUE(prefs.ok() || lastPrefs < 0) << prefs.error;
    if (prefs.ok()) {
      const nlohmann::json doc = nlohmann::json::parse(prefs.bytes, nullptr, false);
      ASSERT_FALSE(doc.is_discarded()) << "a torn preferences file";
      version = doc["values"]["version"]["int"].get<long long>();
      EXPECT_TRUE(version == lastPrefs || version == writing) << version << " after " << lastPrefs;
      const std::string payload = doc["values"]["payload"]["string"];
      EXPECT_EQ(payload, std::string(3000, static_cast<char>('a' + version % 26))) << "parts of two versions";
    }

    // The store: every file reads, every event seen stored is there.
    std::set<long long> present;
    for (const auto& entry : fs::directory_iterator(storeFolder())) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".bad-"), std::string::npos) << "a torn store file: " << name;
    }
    EventLogStore store(storeFolder().string());
    for (const QBEventLog& e : store.All()) present.insert(std::get<long long>(e.data->front().second));
    for (long long n : stored) EXPECT_TRUE(present.count(n)) << "event " << n << " was stored and is gone";
    lastPrefs = version;  // what the next child starts from
    next = std::max({last, lastPrefs, writing}) + 2;  // the next child's numbers never meet this one's
  }
  std::printf("%d kills: preferences saved up to version %lld, %zu events stored, %zu forgotten\n", kKills, lastPrefs,
              stored.size(), forgetting.size());
  // The kills landed while work was going on, not before the first write.
  EXPECT_GT(lastPrefs, kKills);
  EXPECT_FALSE(stored.empty());
  EXPECT_FALSE(forgetting.empty());
  // What killed writers left behind is cleaned up at the next open.
  engine::PlayerPrefs::Open(prefsFile().string());
  for (const auto& entry : fs::directory_iterator(harness.dataDir()))
    EXPECT_EQ(entry.path().filename().string().find(".prefs.json.tmp-"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace Quorbel::Util
