#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/application.h"
#include "engine/core/file_io.h"
#include "engine/data/player_prefs.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

class PlayerPrefsTest : public testing::EngineTest {
 protected:
  std::string file;
  void SetUp() override {
    PlayerPrefs::Install(engine());
    file = (harness.dataDir() / "prefs.json").string();
  }
};

TEST_F(PlayerPrefsTest, TypedValuesHasAndDelete) {
  PlayerPrefs::SetInt("n", 3);
  PlayerPrefs::SetFloat("f", 0.5f);
  PlayerPrefs::SetString("s", "한국어");
  EXPECT_EQ(PlayerPrefs::GetInt("n"), 3);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("f"), 0.5f);
  EXPECT_EQ(PlayerPrefs::GetString("s"), "한국어");
  EXPECT_EQ(PlayerPrefs::GetInt("f", 7), 7) << "a key of another type reads as the default";
  EXPECT_TRUE(PlayerPrefs::HasKey("s"));
  PlayerPrefs::DeleteKey("s");
  EXPECT_FALSE(PlayerPrefs::HasKey("s"));
  EXPECT_EQ(PlayerPrefs::GetString("s", "none"), "none");
}

TEST_F(PlayerPrefsTest, ChangesAreWrittenAtTheEndOfTheFrameAndReadBack) {
  PlayerPrefs::SetInt("contentsLanguage", 23);
  EXPECT_FALSE(fs::exists(file));
  StepFrames(1);
  ASSERT_TRUE(fs::exists(file));
  PlayerPrefs::Close();
  EXPECT_EQ(PlayerPrefs::GetInt("contentsLanguage"), 23);
}

TEST_F(PlayerPrefsTest, AProcessKilledBetweenFlushesKeepsTheLastFlush) {
  PlayerPrefs::SetInt("kept", 1);
  PlayerPrefs::Save();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child flushes once more, changes more without flushing, and dies.
    PlayerPrefs::SetInt("kept", 2);
    PlayerPrefs::Save();
    PlayerPrefs::SetInt("kept", 3);
    PlayerPrefs::SetInt("lost", 1);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  PlayerPrefs::Open(file);
  EXPECT_EQ(PlayerPrefs::GetInt("kept"), 2);
  EXPECT_FALSE(PlayerPrefs::HasKey("lost"));
  for (auto& e : fs::directory_iterator(harness.dataDir()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(PlayerPrefsTest, ACorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
  for (const char* text : {"{ not json", "[1, 2]", R"({"version": 1, "values": {"k": {"int": "x"}}})"}) {
    {
      std::ofstream(file) << text;
    }
    log().Clear();
    PlayerPrefs::Open(file);
    EXPECT_FALSE(PlayerPrefs::HasKey("k")) << text;
    EXPECT_TRUE(log().Contains("unreadable")) << text;
    int aside = 0;
    for (auto& e : fs::directory_iterator(harness.dataDir())) {
      if (e.path().filename().string().starts_with("prefs.json.bad-")) {
        std::ifstream in(e.path());
        std::string kept((std::istreambuf_iterator<char>(in)), {});
        if (kept == text) ++aside;
      }
    }
    EXPECT_EQ(aside, 1) << "the unreadable file is kept, not overwritten: " << text;
    EXPECT_FALSE(fs::exists(file));
  }
}

// A number outside its type is left out with a line naming the key; the other
// preferences survive, and what is saved reads back (an infinity kept from
// the file used to be saved as null, which lost the whole file next start).
TEST_F(PlayerPrefsTest, ANumberOutsideItsTypeIsLeftOutAndTheRestKept) {
  {
    std::ofstream(file) << R"({"version": 1, "values": {"x": {"float": 1e39}, "n": {"int": 4294967296},
                              "id": {"string": "abc"}, "t": {"float": 2.5}}})";
  }
  PlayerPrefs::Open(file);
  EXPECT_FALSE(PlayerPrefs::HasKey("x"));
  EXPECT_FALSE(PlayerPrefs::HasKey("n"));
  EXPECT_EQ(PlayerPrefs::GetString("id"), "abc");
  EXPECT_EQ(PlayerPrefs::GetFloat("t"), 2.5f);
  EXPECT_EQ(log().Count("'x' holds 1e+39, outside a float; left out"), 1);
  EXPECT_EQ(log().Count("'n' holds 4294967296, outside an int; left out"), 1);

  PlayerPrefs::SetFloat("inf", std::numeric_limits<float>::infinity());
  EXPECT_FALSE(PlayerPrefs::HasKey("inf"));
  EXPECT_EQ(log().Count("'inf' cannot hold inf; not stored"), 1);
  PlayerPrefs::SetInt("k", 1);
  PlayerPrefs::Save();
  PlayerPrefs::Open(file);
  EXPECT_EQ(PlayerPrefs::GetString("id"), "abc");
  EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
}

// A file that exists but cannot be read may hold every value: it is never
// written over, and the run goes on with what it sets in memory.
TEST_F(PlayerPrefsTest, AnUnreadableFileIsLoggedOnceAndNeverReplaced) {
  {
    std::ofstream(file) << R"({"version": 1, "values": {"k": {"int": 5}}})";
  }
  const std::string before = FileIO::Read(file).bytes;
  FileIO::FailStepForTesting("read", EIO);
  PlayerPrefs::Open(file);
  FileIO::FailStepForTesting("", 0);
  EXPECT_EQ(log().Count("cannot read '" + file + "' (Input/output error)"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
  PlayerPrefs::SetInt("k", 6);
  EXPECT_EQ(PlayerPrefs::GetInt("k"), 6);
  StepFrames(3);
  PlayerPrefs::Save();
  EXPECT_EQ(FileIO::Read(file).bytes, before);
  int files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(harness.dataDir())) ++files;
  EXPECT_EQ(files, 1) << "nothing moved aside, no temporary file";
}

// A data folder that cannot be written: one clear line at start naming the
// folder and the reason, then at most one a minute however often it is tried,
// and no temporary file left behind.
TEST_F(PlayerPrefsTest, AnUnwritableFolderIsReportedOnceAMinuteNotEveryFrame) {
  struct Case {
    const char* step;
    int err;
    const char* reason;
  } cases[] = {{"create", EACCES, "Permission denied"}, {"write", ENOSPC, "No space left on device"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    log().Clear();
    FileIO::FailStepForTesting(c.step, c.err);
    PlayerPrefs::Open(file);
    if (std::string(c.step) == "create") {
      EXPECT_EQ(log().Count("the data folder '" + harness.dataDir().string() + "' cannot be written (" + c.reason + ")"), 1);
    }
    for (int i = 0; i < 600; ++i) {  // ten seconds of frames, a change in each
      PlayerPrefs::SetInt("frame", i);
      StepFrames(1);
    }
    const int early = log().Count("could not write '" + file + "'");
    EXPECT_LE(early, 1);
    AdvanceSeconds(61);
    PlayerPrefs::SetInt("frame", -1);
    StepFrames(2);
    EXPECT_EQ(log().Count("could not write '" + file + "'"), early + 1);
    EXPECT_TRUE(log().Contains(c.reason));
    FileIO::FailStepForTesting("", 0);
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(harness.dataDir())) ++files;
    EXPECT_EQ(files, 0) << "no empty temporary file";
    // Once the folder takes writes again, the values in memory are saved.
    AdvanceSeconds(2);
    StepFrames(1);
    PlayerPrefs::Close();
    EXPECT_EQ(PlayerPrefs::GetInt("frame"), -1);
    fs::remove(file);
  }
}

}  // namespace
}  // namespace engine
