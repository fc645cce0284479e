/*
 * Checks the paths and preference keys that are built from the current activity and content names.
 * Those two names are static fields shared by all calls, so each test sets them with Open() before
 * asking for a path, an index or the first-run flag. The index and flag tests also read the
 * preference file afresh, to show that values are kept apart for each pair of names and written at
 * once.
 */
#include "app/util/qb_list_data_manager.h"

#include <gtest/gtest.h>

#include "app/util/clock.h"
#include "app/util/contents_names.h"
#include "engine/data/player_prefs.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

class ListDataTest : public engine::testing::EngineTest {
 protected:
  void Open(const char* activity, const char* content) {
    QBListDataManager::activityName = activity;
    QBListDataManager::contentsName = content;
  }
  // Reads the preference file afresh, to see what was written at once.
  int OnDisk(const std::string& key) {
    engine::PlayerPrefs::Close();
    return engine::PlayerPrefs::GetInt(key, -1);
  }
};

TEST_F(ListDataTest, PathsAreBuiltFromTheCurrentNames) {
  Open(ActivityNames::GAMES, ContentsNames::BREAD);
  struct Case {
    std::string path;
    const char* expected;
  };
  // The paths are computed while this table is built, so Open() has to come before it. The common
  // paths use neither name, the activity paths use only "games", and the contents path uses both.
  // They end in a slash, so a file name such as "bgm" can be added directly.
  const Case cases[] = {
      {QBListDataManager::GetResourceCommonBasePath(ResourceTypes::SOUND), "_common/sounds/"},
      {QBListDataManager::GetActivityResourceCommonBasePath(ResourceTypes::IMAGES), "gamescenes/games/_common/images/"},
      {QBListDataManager::GetResourcePath(ResourceTypes::PREFABS), "gamescenes/games/prefabs/"},
      {QBListDataManager::GetResourceContentsPath(ResourceTypes::SOUND) + "bgm", "gamescenes/games/bread/sounds/bgm"},
      {QBListDataManager::GetCommonPopupPath(ResourceTypes::PREFABS), "_common/_ui/popup/prefabs/"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.path, c.expected);

  Open(ActivityNames::GAMES, ContentsNames::COLORING);
  EXPECT_EQ(QBListDataManager::GetLocalSavePath(),
            (harness.dataDir() / "my_app_data" / "SaveData" / "games" / "coloring").generic_string() + "/");
}

// One moment in December 2020, the names in force and the index expected; a stored value of -1
// means that no key is written before the read.
struct SeasonalCase {
  const char* activity;
  const char* content;
  int day, hour, minute, second;  // December 2020, local time
  int stored;                     // -1: no stored key
  int expected;
};

class SeasonalDefault : public ListDataTest, public ::testing::WithParamInterface<SeasonalCase> {};

TEST_P(SeasonalDefault, ColoringStartsOnPageSixUntilChristmas2020) {
  const SeasonalCase c = GetParam();
  Clock::SetNow([c] { return Clock::LocalDateTime(2020, 12, c.day, c.hour, c.minute, c.second); });
  Open(c.activity, c.content);
  // The key is put together by hand, activity first and then content, so a change of the key
  // format makes the stored cases fail.
  if (c.stored >= 0) engine::PlayerPrefs::SetInt(std::string(c.activity) + "_" + c.content + "_index", c.stored);
  EXPECT_EQ(QBListDataManager::nContentsIndex(), c.expected);
}

// The limit is the first second of 25 December: at 00:00:00 the default is still 6, one second
// later it is 0. A stored 0 is a real choice and beats the default of 6. The default depends on
// the content, not the activity: "video" with "coloring" gets 6, "games" with "bread" gets 0.
INSTANTIATE_TEST_SUITE_P(
    Table, SeasonalDefault,
    ::testing::Values(SeasonalCase{"games", "coloring", 24, 12, 0, 0, -1, 6},
                      SeasonalCase{"games", "coloring", 26, 12, 0, 0, -1, 0},
                      SeasonalCase{"games", "coloring", 25, 0, 0, 0, -1, 6},  // not later than the day's start
                      SeasonalCase{"games", "coloring", 25, 0, 0, 1, -1, 0},
                      SeasonalCase{"games", "coloring", 24, 12, 0, 0, 2, 2},  // a stored key wins
                      SeasonalCase{"games", "coloring", 24, 12, 0, 0, 0, 0},
                      SeasonalCase{"games", "coloring", 26, 12, 0, 0, 3, 3},
                      SeasonalCase{"games", "bread", 24, 12, 0, 0, -1, 0},
                      SeasonalCase{"video", "coloring", 24, 12, 0, 0, -1, 6}));

TEST_F(ListDataTest, TheContentIndexIsStoredPerActivityAndContentAndWrittenAtOnce) {
  Clock::SetNow([] { return Clock::LocalDateTime(2021, 6, 1); });
  Open(ActivityNames::VIDEO, ContentsNames::BREAD);  // the video scene keeps the last game's identifier
  QBListDataManager::SetContentsIndex(4);
  EXPECT_EQ(OnDisk("video_bread_index"), 4);
  EXPECT_EQ(QBListDataManager::nContentsIndex(), 4);

  Open(ActivityNames::VIDEO, "");  // no game opened yet
  // An empty content name still makes a key: "video", "_", "" and "_index" join to "video__index",
  // with two underscores.
  QBListDataManager::SetContentsIndex(2);
  EXPECT_EQ(OnDisk("video__index"), 2);

  // The index 4 was stored for bread under the video activity, so the same content under games
  // still has none and reads 0.
  Open(ActivityNames::GAMES, ContentsNames::BREAD);
  EXPECT_EQ(QBListDataManager::nContentsIndex(), 0);
}

TEST_F(ListDataTest, FirstRunIsTrueUntilSetForThatActivityAndContent) {
  Open(ActivityNames::GAMES, ContentsNames::BREAD);
  EXPECT_TRUE(QBListDataManager::IsGameFirstRun());
  QBListDataManager::SetGameFirstRun();
  EXPECT_EQ(OnDisk("games_bread_firstrun"), 1);

  struct Case {
    const char* activity;
    const char* content;
    bool firstRun;
  };
  // Only the pair that was set counts as already run; changing either the activity or the content
  // gives a first run again.
  const Case cases[] = {
      {"games", "bread", false},
      {"games", "coloring", true},
      {"video", "bread", true},
      {"mainscene", "bread", true},
  };
  for (const Case& c : cases) {
    Open(c.activity, c.content);
    EXPECT_EQ(QBListDataManager::IsGameFirstRun(), c.firstRun) << c.activity << "/" << c.content;
  }
}

// The flag is judged by its value and not by whether the key exists, unlike the content index,
// where a stored 0 counts as stored.
TEST_F(ListDataTest, AStoredZeroStillCountsAsFirstRun) {
  Open(ActivityNames::GAMES, ContentsNames::RUNNING);
  engine::PlayerPrefs::SetInt("games_running_firstrun", 0);
  EXPECT_TRUE(QBListDataManager::IsGameFirstRun());
}

}  // namespace
}  // namespace Quorbel::Util
