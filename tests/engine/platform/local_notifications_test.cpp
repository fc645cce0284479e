/*
 * Checks that scheduled reminders outlive a restart, are shown once when due, and that a damaged
 * schedule file does not stop new ones from being stored. A restart is played by building a new
 * object over the same data folder, so anything it knows must have come from the file. Two clocks
 * are at work: the fixture's own time decides when a reminder is due, and the engine's frames
 * decide how long its banner stays. The last test covers the in-memory version.
 */
#include "engine/platform/desktop/desktop_local_notifications.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/fake/fake_local_notifications.h"
#include "engine/platform/platform.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using std::chrono::hours;
using std::chrono::seconds;
using std::chrono::system_clock;

// The time is a fixed member, so results do not depend on when the tests run.
class LocalNotificationsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override { Platform::InstallForTests(&engine()); }

  // The clock lambda reads the member at each call, so moving now forward also moves time for
  // objects that are already open.
  std::unique_ptr<DesktopLocalNotifications> Open() {
    return std::make_unique<DesktopLocalNotifications>(harness.dataDir().string(), [this] { return now; });
  }
  fs::path File() const { return harness.dataDir() / DesktopLocalNotifications::kFileName; }
  // Binary mode keeps the bytes as given, which matters for the damaged contents compared later.
  void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // 2024-03-10 15:20:00 UTC
  system_clock::time_point now = system_clock::time_point(seconds(1710084000));
};

// The inner block ends the first object before the second one reads the file. Reminders are added
// as 2, 1, 3 but come back ordered by time, and the repeated id 3 leaves three entries, not four.
TEST_F(LocalNotificationsTest, ScheduleSurvivesARestart) {
  {
    auto notes = Open();
    EXPECT_TRUE(notes->Add(2, "Tidelet", "Day two", now + hours(48)));
    EXPECT_TRUE(notes->Add(1, "Tidelet", "Day one", now + hours(24)));
    EXPECT_TRUE(notes->Add(3, "Tidelet", "Old text", now + hours(72)));
    EXPECT_TRUE(notes->Add(3, "Tidelet", "Day three", now + hours(72)));  // same id replaces
  }
  auto notes = Open();
  auto pending = notes->Pending();
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(pending[0].id, 1);
  EXPECT_EQ(pending[0].body, "Day one");
  EXPECT_EQ(pending[0].when, now + hours(24));
  EXPECT_EQ(pending[1].id, 2);
  EXPECT_EQ(pending[2].body, "Day three");
  // A temporary file used while writing must not stay in the folder.
  for (const auto& e : fs::directory_iterator(harness.dataDir()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << e.path();
}

TEST_F(LocalNotificationsTest, CancelAllIsKeptToo) {
  // Each temporary object ends with its statement, so these three lines act as three runs of the
  // app that share nothing but the file.
  Open()->Add(1, "T", "B", now + hours(1));
  Open()->CancelAll();
  EXPECT_TRUE(Open()->Pending().empty());
}

class CorruptScheduleTest : public LocalNotificationsTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CorruptScheduleTest, IsPutAsideAndLogged) {
  WriteFile(File(), GetParam());
  // Opening reads the file, and the damaged one is moved to a ".bad-1" name instead of being
  // overwritten, which leaves the normal name free for the next Add.
  auto notes = Open();
  EXPECT_TRUE(notes->Pending().empty());
  EXPECT_TRUE(log().Contains("cannot be read"));
  fs::path aside = File().string() + ".bad-1";
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(ReadFile(aside), GetParam()) << "the damaged content is kept for a person to look at";

  EXPECT_TRUE(notes->Add(1, "T", "B", now + hours(1)));
  EXPECT_EQ(Open()->Pending().size(), 1u) << "a fresh schedule is written after the damaged one";
}

// The contents are a cut-off text, a list where an object is expected, an object without the
// needed key, an id of the wrong type, and three zero bytes. The last needs its length, or the
// string would be empty.
INSTANTIATE_TEST_SUITE_P(Contents, CorruptScheduleTest,
                         ::testing::Values("{\"notifications\": [", "[]", "{\"other\": 1}",
                                           "{\"notifications\": [{\"id\": \"one\", \"title\": \"T\", \"body\": "
                                           "\"B\", \"when\": 1}]}",
                                           std::string("\0\0\0", 3)));

// A time or an id the clock or an int cannot hold drops that entry with a
// line; the others stay (1e14 s used to overflow into the past and fire at once).
TEST_F(LocalNotificationsTest, AnEntryOutOfRangeIsDroppedAndTheRestKept) {
  // 4294967296 is 2 to the 32nd, one more than 32 bits can hold, and would wrap to 0 if simply
  // cut. The valid entry is 6000 s after the fixture's time, so it is still pending when read.
  WriteFile(File(), R"({"notifications": [{"id": 3, "title": "t", "body": "far", "when": 99999999999999},
      {"id": 4294967296, "title": "t", "body": "big id", "when": 1710090000},
      {"id": 1, "title": "t", "body": "soon", "when": 1710090000}]})");
  auto notes = Open();
  ASSERT_EQ(notes->Pending().size(), 1u);
  EXPECT_EQ(notes->Pending()[0].body, "soon");
  EXPECT_EQ(log().Count("out of range; dropped"), 2);
  EXPECT_FALSE(log().Contains("notification: t | far"));
}

TEST_F(LocalNotificationsTest, RemindersDueWhileAwayAreShownOnceAtStart) {
  {
    auto notes = Open();
    notes->Add(1, "Tidelet", "Come and play!", now + hours(24));
    notes->Add(2, "Tidelet", "Later", now + hours(72));
  }
  // After 25 hours the first reminder is one hour late and the second still has 47 hours to go.
  now += hours(25);
  {
    auto notes = Open();
    // Kept because the unique_ptr is moved into the platform below.
    DesktopLocalNotifications* raw = notes.get();
    // The log line is written on opening, before any frame has run; the banner is checked after
    // the platform has stepped one.
    EXPECT_EQ(log().Count("notification: Tidelet | Come and play!"), 1);
    ASSERT_EQ(raw->Pending().size(), 1u);
    EXPECT_EQ(raw->Pending()[0].id, 2);
    Platform::SetNotifications(std::move(notes));
    StepFrames(1);
    ASSERT_TRUE(raw->VisibleBanner().has_value());
    EXPECT_EQ(raw->VisibleBanner()->body, "Come and play!");
    // Lets go of the object, so raw must not be used from here on and the next Open acts as
    // another start.
    Platform::SetNotifications(nullptr);
  }
  auto again = Open();
  EXPECT_EQ(log().Count("notification: Tidelet | Come and play!"), 1) << "shown again after a restart";
}

TEST_F(LocalNotificationsTest, ReminderComingDueWhileRunningShowsABannerOnce) {
  auto notes = Open();
  DesktopLocalNotifications* raw = notes.get();
  Platform::SetNotifications(std::move(notes));
  Platform::Notifications().Add(1, "Tidelet", "Time to play", now + seconds(60));
  // Frames alone do not make the reminder due, since now has not moved.
  StepFrames(5);
  EXPECT_FALSE(log().Contains("notification: Tidelet | Time to play"));

  now += seconds(61);
  StepFrames(1);
  EXPECT_EQ(log().Count("notification: Tidelet | Time to play"), 1);
  ASSERT_TRUE(raw->VisibleBanner().has_value());
  EXPECT_EQ(raw->VisibleBanner()->body, "Time to play");
  EXPECT_TRUE(raw->Pending().empty());

  // The banner runs on engine time, so it is the stepped seconds that end it while now stands
  // still. The count stays at 1 because the reminder left the schedule when it was shown.
  AdvanceSeconds(DesktopLocalNotifications::kBannerSeconds + 0.1);
  EXPECT_FALSE(raw->VisibleBanner().has_value());
  EXPECT_EQ(log().Count("notification: Tidelet | Time to play"), 1);
}

TEST(FakeLocalNotifications, RecordsAndCanFail) {
  FakeLocalNotifications notes;
  auto t = system_clock::time_point(seconds(100));
  EXPECT_TRUE(notes.Add(1, "T", "a", t + seconds(2)));
  EXPECT_TRUE(notes.Add(2, "T", "b", t));
  EXPECT_TRUE(notes.Add(1, "T", "c", t + seconds(1)));
  // added() counts each successful call, replaced ones too, while Pending holds one entry per id,
  // soonest first: "b" at t, then "c" at t + 1 s.
  EXPECT_EQ(notes.added().size(), 3u);
  ASSERT_EQ(notes.Pending().size(), 2u);
  EXPECT_EQ(notes.Pending()[0].body, "b");
  EXPECT_EQ(notes.Pending()[1].body, "c");
  notes.SetFailing(true);
  EXPECT_FALSE(notes.Add(3, "T", "d", t));
  EXPECT_EQ(notes.Pending().size(), 2u);
}

}  // namespace
}  // namespace engine
