// The store of undelivered events: bounded files, oldest first, removal by
// identifier, the take-over of the single-file form (also when interrupted
// and done again), and damaged files kept aside.
#include "app/util/event_log_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/file_io.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

namespace fs = std::filesystem;

// An event that carries its number twice, in the data and in the identifier. Tests can so check
// order by number and removal by identifier.
QBEventLog Numbered(int n) {
  return QBEventLog("e", "2024-03-10 15:20:00", EventData{{"n", static_cast<long long>(n)}}, "uid-" + std::to_string(n));
}

// Events from `from` up to but not including `to`, as in Range, so the two can be compared
// directly.
std::vector<QBEventLog> Numbered(int from, int to) {
  std::vector<QBEventLog> list;
  for (int n = from; n < to; ++n) list.push_back(Numbered(n));
  return list;
}

// Reads the first data entry as a whole number, so it suits only events made by Numbered; an entry
// of another type would throw.
std::vector<long long> Numbers(const std::vector<QBEventLog>& events) {
  std::vector<long long> numbers;
  for (const QBEventLog& e : events) numbers.push_back(std::get<long long>(e.data->front().second));
  return numbers;
}

std::vector<long long> Range(int from, int to) {
  std::vector<long long> numbers;
  for (int n = from; n < to; ++n) numbers.push_back(n);
  return numbers;
}

class EventLogStoreTest : public engine::testing::EngineTest {
 protected:
  fs::path folder() const { return harness.dataDir() / "queue"; }
  // Counts every entry in the folder, temporary files and files set aside included. With the error
  // code a missing folder counts as 0 instead of throwing.
  int FileCount() const {
    int n = 0;
    std::error_code ec;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(folder(), ec)) ++n;
    return n;
  }
};

TEST_F(EventLogStoreTest, AddsInBoundedFilesAndHandsOutTheOldestFirst) {
  struct Case {
    int stored;
    size_t maxEvents;
    int files;                   // files after adding, in steps of 7 events
    std::vector<long long> oldest;
  };
  const Case cases[] = {
      {3, 500, 1, Range(0, 3)},
      {1200, 500, 3, Range(0, 500)},
      {1200, 62, 3, Range(0, 62)},
      {1001, 1000, 3, Range(0, 1000)},  // across files
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    fs::remove_all(folder());
    EventLogStore store(folder().string());
    // Many small additions must go on filling the files already there. For 1200 events the last
    // step starts at 1197 and adds only three.
    for (int n = 0; n < c.stored; n += 7) ASSERT_TRUE(store.Add(Numbered(n, std::min(n + 7, c.stored))));
    EXPECT_EQ(FileCount(), c.files);
    // The byte bound of 1 << 30 is far above the size of these events, so only the event count
    // limits the answer.
    EXPECT_EQ(Numbers(store.Oldest(c.maxEvents, 1 << 30)), c.oldest);
    EXPECT_EQ(Numbers(store.All()), Range(0, c.stored));
  }
}

TEST_F(EventLogStoreTest, TheByteBoundTakesAtLeastOneEvent) {
  EventLogStore store(folder().string());
  ASSERT_TRUE(store.Add(Numbered(0, 10)));
  // The numbers 0 to 9 have one digit each, so all ten events take the same space and three times
  // one event's size admits exactly three.
  const size_t one = EventLogStore::PostBytes(Numbered(0));
  EXPECT_EQ(store.Oldest(500, 3 * one).size(), 3u);
  EXPECT_EQ(store.Oldest(500, 1).size(), 1u);
}

TEST_F(EventLogStoreTest, ForgetRemovesOnlyThoseDeliveredEvenFromANewerWrite) {
  EventLogStore store(folder().string());
  ASSERT_TRUE(store.Add(Numbered(0, 600)));
  std::vector<QBEventLog> post = store.Oldest(500, 1 << 30);
  ASSERT_TRUE(store.Add(Numbered(600, 610)));  // made while the post was in flight
  std::vector<std::string> uids;
  for (const QBEventLog& e : post) uids.push_back(e.uid);
  // The post holds events 0 to 499. Removal goes by identifier, so 500 to 599 and the ten added
  // after the post was taken all stay: 110 events.
  ASSERT_TRUE(store.Forget(uids));
  EXPECT_EQ(Numbers(store.All()), Range(500, 610));
  EXPECT_EQ(FileCount(), 1);  // the emptied file is gone
}

TEST_F(EventLogStoreTest, ATakeOverDoneTwiceGivesTheSameIdentifiers) {
  const fs::path legacy = harness.dataDir() / "send_failed_event.json";
  const std::string text = R"({"failed_event": [{"name": "a", "time": "t1", "data": null},
                                                   {"name": "b", "time": "t2", "data": {"k": 1}}]})";
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    // Folder and single file are put back to their first state, so the second run can take its
    // identifiers only from the file's content. The inner braces close the stream, which puts the
    // text on disk before TakeOver reads it.
    fs::remove_all(folder());
    { std::ofstream(legacy) << text; }
    EventLogStore store(folder().string());
    EXPECT_EQ(store.TakeOver(legacy.string()), 2u);
    EXPECT_FALSE(fs::exists(legacy));
    std::vector<std::string> uids;
    for (const QBEventLog& e : store.All()) uids.push_back(e.uid);
    ASSERT_EQ(uids.size(), 2u);
    EXPECT_NE(uids[0], uids[1]);
    if (run == 0) first = uids;
    else EXPECT_EQ(uids, first) << "a take-over cut short by a kill and done again must not make new events";
  }
}

TEST_F(EventLogStoreTest, ADamagedStoreFileIsKeptAsideAndTheRestIsServed) {
  EventLogStore store(folder().string());
  ASSERT_TRUE(store.Add(Numbered(0, 500)));
  ASSERT_TRUE(store.Add(Numbered(500, 510)));
  // The first 500 events fill this file and the ten after them go to another, so damaging it must
  // cost exactly the first 500.
  const fs::path first = folder() / "000000000001.json";
  { std::ofstream(first) << "{\"failed_event\": [ cut"; }
  // Reading is what finds the damage and moves the file aside; the two checks below depend on this
  // call.
  EXPECT_EQ(Numbers(store.Oldest(500, 1 << 30)), Range(500, 510));
  EXPECT_TRUE(fs::exists(first.string() + ".bad-1"));
  EXPECT_TRUE(log().Contains("is unreadable"));
}

TEST_F(EventLogStoreTest, AFullDiskKeepsNothingOfTheFailedAddAndLosesNothingStored) {
  EventLogStore store(folder().string());
  ASSERT_TRUE(store.Add(Numbered(0, 5)));
  engine::FileIO::FailStepForTesting("write", ENOSPC);
  engine::FileResult added = store.Add(Numbered(5, 8));
  // The failure is set for FileIO as a whole, not for this store. It has to be cleared before
  // anything else is written, or later steps and tests would fail as well.
  engine::FileIO::FailStepForTesting("", 0);
  EXPECT_FALSE(added.ok);
  EXPECT_NE(added.error.find("No space left"), std::string::npos) << added.error;
  EXPECT_EQ(Numbers(store.All()), Range(0, 5));
  // FileCount counts every entry, so a leftover temporary file would make this 2.
  EXPECT_EQ(FileCount(), 1) << "no temporary file left";
}

}  // namespace
}  // namespace Quorbel::Util
