/*
 * Exercises whole-file reads, atomic replacement, piecewise writes, appends and set-aside copies
 * on real files in a folder made for each test. Failures are produced by arming one named step of
 * a write with an errno value, and the tests then look at the reported error, the content under
 * the real name and the number of directory entries, which exposes a forgotten temporary file. The
 * armed step and the after-write hook are set through static calls and outlive a single operation,
 * so tests take them off again before they go on.
 */
#include "engine/core/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {
namespace fs = std::filesystem;

class FileIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs and tests out of each other's folders.
    dir_ = fs::temp_directory_path() / ("file_io_test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // A test that stopped early may have left a step armed, which would otherwise fail writes in
    // the next test.
    FileIO::FailStepForTesting("", 0);
    std::error_code ec;
    // Owner access is restored so that the folder can be emptied. The error_code overloads keep a
    // failed cleanup from throwing.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Counts the direct entries only, temporary files included, so 1 means that just the target is
  // there.
  int FilesIn() const {
    int n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_)) ++n;
    return n;
  }
  fs::path dir_;
};

TEST_F(FileIOTest, WriteThenReadGivesTheBytesAndMakesTheFolder) {
  std::string path = Path("a/b/c.json");
  ASSERT_TRUE(FileIO::WriteAtomic(path, std::string_view("{\"x\":1}")));
  FileRead read = FileIO::Read(path);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.bytes, "{\"x\":1}");
  // An empty write gives an empty file, not a missing one.
  ASSERT_TRUE(FileIO::WriteAtomic(path, std::string_view()));
  EXPECT_TRUE(FileIO::Read(path).ok());
  EXPECT_EQ(FileIO::Read(path).bytes, "");
}

TEST_F(FileIOTest, ReadTellsMissingFromUnreadable) {
  EXPECT_EQ(FileIO::Read(Path("none")).status, ReadStatus::Missing);
  // A missing parent folder also counts as Missing, not as a failure.
  EXPECT_EQ(FileIO::Read(Path("none/deeper")).status, ReadStatus::Missing);
  fs::create_directories(Path("folder"));
  // Something exists under this name but cannot be read as a file, so the status is Failed and the
  // error names the path.
  FileRead folder = FileIO::Read(Path("folder"));
  EXPECT_EQ(folder.status, ReadStatus::Failed);
  EXPECT_NE(folder.error.find("folder"), std::string::npos);
  ASSERT_TRUE(FileIO::WriteAtomic(Path("big"), std::string(100, 'x')));
  // The size limit is inclusive: 100 bytes fail against 99 and pass against 100.
  EXPECT_EQ(FileIO::Read(Path("big"), 99).status, ReadStatus::Failed);
  EXPECT_TRUE(FileIO::Read(Path("big"), 100).ok());
  if (::geteuid() != 0) {  // root reads anything
    ASSERT_TRUE(FileIO::WriteAtomic(Path("locked"), std::string_view("secret")));
    fs::permissions(Path("locked"), fs::perms::none);
    EXPECT_EQ(FileIO::Read(Path("locked")).status, ReadStatus::Failed);
  }
}

// Each step of a write that fails is reported with its reason, the old file
// stays whole under its name and no temporary file is left.
TEST_F(FileIOTest, EveryFailingStepIsReportedAndLeavesTheOldFile) {
  // Holds the step to break, the errno it reports, and the words the message must contain for that
  // step.
  struct Case {
    const char* step;
    int err;
    const char* words;
  } cases[] = {
      {"create", EACCES, "cannot create"},   {"write", ENOSPC, "cannot write"},
      {"sync", EIO, "cannot sync"},          {"close", EIO, "cannot close"},
      {"rename", EXDEV, "cannot replace"},   {"syncdir", EIO, "cannot sync folder"},
  };
  std::string path = Path("prefs.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    FileIO::FailStepForTesting("", 0);
    // Each case starts from known old content, because the syncdir case replaces it.
    ASSERT_TRUE(FileIO::WriteAtomic(path, std::string_view("old")));
    FileIO::FailStepForTesting(c.step, c.err);
    FileResult result = FileIO::WriteAtomic(path, std::string_view("new content"));
    // Disarmed before the checks, so that they see only what the failed write left.
    FileIO::FailStepForTesting("", 0);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(c.words), std::string::npos) << result.error;
    // The system's own text for the errno must come through, not just the name of the step.
    EXPECT_NE(result.error.find(std::strerror(c.err)), std::string::npos) << result.error;
    // A folder sync fails after the rename: the new file is complete by then.
    EXPECT_EQ(FileIO::Read(path).bytes, std::string(c.step) == "syncdir" ? "new content" : "old");
    EXPECT_EQ(FilesIn(), 1) << "a temporary file was left behind";
  }
}

TEST_F(FileIOTest, WriteIntoAFileWhereAFolderShouldBeFails) {
  ASSERT_TRUE(FileIO::WriteAtomic(Path("plain"), std::string_view("x")));
  // The parent of this path is a regular file, so no folder can be made there.
  FileResult result = FileIO::WriteAtomic(Path("plain/inside.json"), std::string_view("y"));
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  EXPECT_FALSE(FileIO::WriteAtomic("", std::string_view("y")).ok);
}

TEST_F(FileIOTest, KeepAsideNeverReplacesAnEarlierCopy) {
  std::string path = Path("history.json");
  std::string first, second;
  ASSERT_TRUE(FileIO::WriteAtomic(path, std::string_view("bad one")));
  // Moves the file to a new name, returned through the second argument; the original path is
  // Missing afterwards, so the next write starts afresh.
  ASSERT_TRUE(FileIO::KeepAside(path, &first));
  ASSERT_TRUE(FileIO::WriteAtomic(path, std::string_view("bad two")));
  ASSERT_TRUE(FileIO::KeepAside(path, &second));
  EXPECT_NE(first, second);
  EXPECT_EQ(FileIO::Read(first).bytes, "bad one");
  EXPECT_EQ(FileIO::Read(second).bytes, "bad two");
  EXPECT_EQ(FileIO::Read(path).status, ReadStatus::Missing);
  EXPECT_FALSE(FileIO::KeepAside(Path("missing")).ok);
}

TEST_F(FileIOTest, RemoveAndTheAfterWriteHook) {
  std::vector<std::string> written;
  // The hook is called after a change that succeeded, and a removal counts as one.
  FileIO::SetAfterWriteHook([&](const std::string& p) { written.push_back(p); });
  ASSERT_TRUE(FileIO::WriteAtomic(Path("a"), std::string_view("1")));
  FileIO::FailStepForTesting("write", ENOSPC);
  EXPECT_FALSE(FileIO::WriteAtomic(Path("a"), std::string_view("2")).ok);
  FileIO::FailStepForTesting("", 0);
  EXPECT_TRUE(FileIO::Remove(Path("a")));
  EXPECT_TRUE(FileIO::Remove(Path("a")));  // nothing there: no change, no call
  // The hook refers to a local vector, so it is taken off before that goes out of scope.
  FileIO::SetAfterWriteHook(nullptr);
  // Two calls are expected: the first write and the first removal. The failed write and the
  // removal of nothing add none.
  EXPECT_EQ(written, (std::vector<std::string>{Path("a"), Path("a")}));
  EXPECT_EQ(FileIO::Read(Path("a")).status, ReadStatus::Missing);
}

// A write that arrives in pieces (a download): until Commit nothing is
// under the real name; a failure or a writer dropped on the way leaves the
// old file and no temporary one.
TEST_F(FileIOTest, APiecewiseWriteIsAllOrNothing) {
  struct Case {
    const char* name;
    const char* failStep;  // "" for none
    bool commit;
    const char* after;     // the target's content afterwards
  } cases[] = {
      {"committed", "", true, "piece one, piece two"},
      {"dropped before commit", "", false, "old"},
      {"write fails", "write", true, "old"},
      {"sync fails", "sync", true, "old"},
      {"rename fails", "rename", true, "old"},
  };
  std::string path = Path("video.mp4");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(FileIO::WriteAtomic(path, std::string_view("old")));
    {
      // The inner scope matters: leaving it destroys the writer, and that is what drops an
      // uncommitted temporary file before the checks that follow.
      AtomicFileWriter writer;
      ASSERT_TRUE(writer.Open(path));
      // The two are the old target and the writer's temporary file.
      EXPECT_EQ(FilesIn(), 2) << "the pieces go beside the target";
      EXPECT_TRUE(writer.Write("piece one, ", 11));
      EXPECT_EQ(FileIO::Read(path).bytes, "old");
      // Armed only after Open and the first piece succeeded, so the "write" case breaks in the
      // middle of the content.
      FileIO::FailStepForTesting(c.failStep, EIO);
      FileResult second = writer.Write("piece two", 9);
      // Commit is called only when the case asks for it and the second piece was written;
      // otherwise an empty result stands in.
      FileResult committed = c.commit && second ? writer.Commit() : FileResult{};
      FileIO::FailStepForTesting("", 0);
      if (*c.failStep) {
        EXPECT_FALSE(second.ok && committed.ok);
        // Picks the result that failed: the second write in the "write" case, the commit in the
        // sync and rename cases.
        EXPECT_NE((second.ok ? committed : second).error.find(strerror(EIO)), std::string::npos);
      }
    }
    EXPECT_EQ(FileIO::Read(path).bytes, c.after);
    EXPECT_EQ(FilesIn(), 1) << "a temporary file was left behind";
  }
}

TEST_F(FileIOTest, AppendAddsWholeLinesAndReportsFailure) {
  std::string path = Path("logs/analytics.jsonl");
  // The first append also creates the logs folder and the file.
  ASSERT_TRUE(FileIO::Append(path, "one\n"));
  ASSERT_TRUE(FileIO::Append(path, "two\n"));
  EXPECT_EQ(FileIO::Read(path).bytes, "one\ntwo\n");
  FileIO::FailStepForTesting("write", ENOSPC);
  FileResult full = FileIO::Append(path, "three\n");
  FileIO::FailStepForTesting("", 0);
  EXPECT_FALSE(full.ok);
  // This is the system's text for ENOSPC, so the message carries the real reason.
  EXPECT_NE(full.error.find("No space left"), std::string::npos) << full.error;
}

// A killed writer's temporary file goes at the next open; one of a process
// that still runs (this one) stays.
TEST_F(FileIOTest, LeftoversOfKilledWritersAreRemoved) {
  std::string path = Path("prefs.json");
  ASSERT_TRUE(FileIO::WriteAtomic(path, std::string_view("{}")));
  // A real child process is needed, because the leftover must belong to a process that no longer
  // runs.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AtomicFileWriter writer;
    // SIGKILL cannot be caught, so no destructor runs and the temporary file stays on disk.
    if (writer.Open(path)) ::kill(::getpid(), SIGKILL);  // dies holding its temporary file
    // Reached only if Open failed. It leaves without running the test framework's exit code or
    // this fixture's TearDown in the child, and the parent then sees a normal exit instead of a
    // signal.
    _exit(1);
  }
  // Waiting also reaps the child, so its process id no longer names a process when the leftovers
  // are examined.
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  AtomicFileWriter mine;
  ASSERT_TRUE(mine.Open(path));
  // The target, the dead child's temporary file and our own: two writers on one path use separate
  // files, and opening ours did not remove the child's.
  EXPECT_EQ(FilesIn(), 3);
  FileIO::RemoveLeftovers(path);
  EXPECT_EQ(FilesIn(), 2) << "the killed one's went, ours stays";
  // Discard removes our temporary file and leaves the target as it was.
  mine.Discard();
  EXPECT_EQ(FilesIn(), 1);
  FileIO::RemoveLeftovers(Path("other.json"));  // nothing of another name is touched
  EXPECT_EQ(FileIO::Read(path).bytes, "{}");
}

}  // namespace
}  // namespace engine
