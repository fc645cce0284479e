/*
 * Checks how downloaded videos are stored and judged. A video lies in the dlc folder as
 * id_LANG.ext beside an empty marker, id_LANG_checksum_.bin, whose name alone tells the version.
 * Tests fill the patch's list, normally through List, which also sets the downloader up; then they
 * ask whether a download is needed or run one. The first half works on files placed by hand, the
 * second downloads from an in-process server that can be told to fail. The list is static and the
 * downloader a shared instance, so a test that uses them sets its own list first.
 */
#include "app/util/patcher/qb_contents_downloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "app/util/patcher/qb_patch_data_container.h"
#include "app/util/patcher/qb_patcher_local_file_manager.h"
#include "engine/core/file_io.h"
#include "engine/data/localization.h"
#include "tests/app/util/patcher/patcher_test_support.h"

namespace Quorbel::Util::Patcher::testing {
namespace {

using D = QBContentsDownloader;
// Goes with the EN in the list entries and in the stored file names.
constexpr DeviceLanguage kEnglish = DeviceLanguage::English;

// Adds the downloader's messages and an empty download folder to the patch fixture, with helpers
// to place files and list what is there.
class DownloaderTest : public PatcherTest {
 protected:
  void SetUp() override {
    PatcherTest::SetUp();
    // These texts are what GetDownloadFaildReason is compared with; the offline case expects "No
    // network." word for word.
    ASSERT_TRUE(engine::Localization::LoadText(
        R"({"network_not_connected": {"en": "No network."},
            "external_storage_exceed_for_download": {"en": "No room."},
            "alert_button_ok": {"en": "OK"}})",
        "downloader test table"));
    engine::Localization::SetLanguage("en");
    dlc = harness.dataDir() / "my_app_data" / "dlc";
    fs::create_directories(dlc);
  }

  // The instance is shared between tests, so what it knows about the folder is as old as the last
  // set-up.
  D* Downloader() { return D::Instance(); }

  /// Sets the patch's list and the downloader up from it.
  void List(std::vector<QBDLCInfo> entries) {
    // The list has to be filled before the set-up, which is handed that same list. The set-up also
    // reads the folder's file names, so markers must be Put before List to be noticed.
    QBPatchDataContainer::lstDLCInfo = std::move(entries);
    Downloader()->SettingDownloadInfo(QBPatchDataContainer::lstDLCInfo, QBPatcherLocalFileManager::localFolderPath());
  }

  // Without bytes this makes an empty file, which is what a marker is.
  void Put(const std::string& name, const std::string& bytes = "") { WriteWhole(dlc / name, bytes); }

  // A set, because a folder's entries come in no fixed order.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dlc)) names.insert(e.path().filename().string());
    return names;
  }

  /// Every file of the download folder and beside the local data folder.
  std::set<std::string> AllFilesUnder(const fs::path& root) const {
    std::set<std::string> names;
    // Names are kept relative to the root, so a file written or deleted outside the download
    // folder shows up as a difference too.
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) names.insert(fs::relative(e.path(), root).string());
    return names;
  }

  fs::path dlc;
};

// The default address is for tests that do not download; there it supplies the .mp4 extension. The
// size of 100 does not match the test videos, and the downloads are expected to succeed all the
// same.
QBDLCInfo Entry(int id, std::string checksum, std::string url = "http://127.0.0.1:9/cdn/videos/103.mp4",
                std::string lang = "EN", std::uint64_t size = 100) {
  return QBDLCInfo{id, size, std::move(lang), std::move(checksum), std::move(url)};
}

// ---- is a download needed, and what it deletes ------------------------------

struct StoredCase {
  // Also becomes part of the test's name, where GoogleTest accepts letters, digits and
  // underscores.
  const char* name;
  const char* dataBytes;  // nullptr: no data file
  const char* marker;     // nullptr: no marker
  const char* listChecksum;
  bool needed;
  // What must remain of content 103; the test adds the two files of content 104 itself.
  std::set<std::string> left;
};

class StoredCopyTest : public DownloaderTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredCopyTest, TheStoredCopyDecidesAndAnOutdatedOneGoes) {
  const StoredCase& c = GetParam();
  // All files are placed before List, since names that appear after the set-up are not seen.
  if (c.dataBytes) Put("103_EN.mp4", c.dataBytes);
  if (c.marker) Put(c.marker);
  Put("104_EN.mp4", "other");  // another content's files are never touched
  Put("104_EN_abc_.bin");
  List({Entry(103, c.listChecksum), Entry(104, "abc")});
  // This call has a side effect: besides answering, it deletes an outdated copy, so the folder is
  // compared after it.
  EXPECT_EQ(Downloader()->IsDownloadRequestFile(103, kEnglish), c.needed);
  std::set<std::string> left = c.left;
  left.insert({"104_EN.mp4", "104_EN_abc_.bin"});
  EXPECT_EQ(Files(), left);
}

// In the outdated case the marker says abc and the list abd, so both files go. An empty data file,
// or none, makes a matching marker worthless, and the marker goes as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredCopyTest,
    ::testing::Values(
        StoredCase{"current", "video", "103_EN_abc_.bin", "abc", false, {"103_EN.mp4", "103_EN_abc_.bin"}},
        StoredCase{"outdated", "video", "103_EN_abc_.bin", "abd", true, {}},
        StoredCase{"emptyDataFile", "", "103_EN_abc_.bin", "abc", true, {}},
        StoredCase{"noDataFile", nullptr, "103_EN_abc_.bin", "abc", true, {}},
        // Without a marker nothing tells which version the bytes are: fetched
        // again, and nothing is deleted (the download replaces the file).
        StoredCase{"noMarker", "video", nullptr, "abc", true, {"103_EN.mp4"}},
        StoredCase{"nothingStored", nullptr, nullptr, "abc", true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloaderTest, NoEntryForTheIdOrLanguageNeedsNothing) {
  List({Entry(103, "abc", "http://h/103.mp4", "KO")});
  // The one entry is Korean, so asking for English finds nothing to fetch, though the language
  // asked for is still remembered.
  EXPECT_FALSE(Downloader()->IsDownloadRequestFile(103, kEnglish));
  EXPECT_EQ(Downloader()->downloadLang, "EN");
  EXPECT_FALSE(Downloader()->IsDownloadRequestFile(105, DeviceLanguage::Korean));
  List({});
  EXPECT_FALSE(Downloader()->IsDownloadRequestFile(103, DeviceLanguage::Korean));
}

TEST_F(DownloaderTest, MarkersOfIdsThatShareDigitsAreReadApart) {
  // 13_EN is also the tail of 113_EN, so a plain substring search could return y for 13. For the
  // same reason 3_EN must match neither of them.
  Put("13_EN_x_.bin");
  Put("113_EN_y_.bin");
  Put("13_KO_z_.bin");
  List({});
  EXPECT_EQ(Downloader()->GetExistsFileCheckSum("13_EN"), "x");
  EXPECT_EQ(Downloader()->GetExistsFileCheckSum("113_EN"), "y");
  // A marker's full file name works as well as its id_LANG beginning.
  EXPECT_EQ(Downloader()->GetExistsFileCheckSum("13_KO_z_.bin"), "z");
  EXPECT_EQ(Downloader()->GetExistsFileCheckSum("3_EN"), "");
}

TEST_F(DownloaderTest, TheFolderIsMadeAndItsNamesAreReadAtSetUpOnly) {
  // Removed so that the set-up has to create the folder itself.
  fs::remove_all(dlc);
  List({});
  EXPECT_TRUE(fs::is_directory(dlc));
  EXPECT_EQ(D::downloadPath(), dlc.string());
  Put("103_EN_abc_.bin");
  // The marker exists by now, but the names were read before it was written; the next List finds
  // it.
  EXPECT_EQ(Downloader()->GetExistsFileCheckSum("103_EN"), "");
  List({});
  EXPECT_EQ(Downloader()->GetExistsFileCheckSum("103_EN"), "abc");
}

// ---- names from the server ----------------------------------------------------

struct ExtensionCase {
  const char* url;
  const char* extension;  // nullptr: refused
};

class ExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

// ExtensionOf is static and needs neither the engine nor a folder, so this runs on a plain
// parameterised test.
TEST_P(ExtensionTest, OnlyAShortPlainExtensionNamesAFile) {
  const std::optional<std::string> got = D::ExtensionOf(GetParam().url);
  if (GetParam().extension)
    EXPECT_EQ(got, std::optional<std::string>(GetParam().extension));
  else
    EXPECT_EQ(got, std::nullopt) << *got;
}

INSTANTIATE_TEST_SUITE_P(Urls, ExtensionTest,
                         ::testing::Values(ExtensionCase{"http://h/v/103.mp4", ".mp4"},
                                           ExtensionCase{"http://h/v/103.webm", ".webm"},
                                           ExtensionCase{"http://h/v/103.MP4", ".MP4"},
                                           ExtensionCase{"http://h/a.mp4/../../../x", nullptr},
                                           ExtensionCase{"http://h/v/103./../../prefs.json", ".json"},  // only the extension names anything,
                                           ExtensionCase{"http://h/v/x.mp4%2f..", nullptr},
                                           ExtensionCase{"http://h/v/103.mp4?token=1", nullptr},
                                           ExtensionCase{"http://h/v/103.", nullptr},
                                           ExtensionCase{"http://h/v/103.a_b", nullptr},
                                           ExtensionCase{"http://h/v/103.verylongext", nullptr},
                                           ExtensionCase{"http://h/v/noext", nullptr}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The tag becomes part of the marker's name, id_LANG_tag_.bin, where underscores separate the
// parts; a tag like a_b could not be read back. Slashes and dots would let a tag reach outside the
// folder.
TEST(ChecksumNameTest, OnlyShortRunsOfLettersAndDigitsAreTags) {
  for (const char* good : {"abc", "v1", "5F2A", "0"}) EXPECT_TRUE(D::IsPlainName(good, 64)) << good;
  for (const char* bad : {"", "a_b", "../x", "a/b", "a.b", "a b", "\xC3\xA9", "..", "a\\b"})
    EXPECT_FALSE(D::IsPlainName(bad, 64)) << bad;
  // One character over the limit of 64.
  EXPECT_FALSE(D::IsPlainName(std::string(65, 'a'), 64));
}

TEST_F(DownloaderTest, AnEntryWithAnUnsafeNameIsSkippedAndTouchesNothing) {
  const fs::path data = harness.dataDir();
  Put("103_EN.mp4", "video");
  Put("103_EN_abc_.bin");
  WriteWhole(data / "my_app_data" / "prefs.json", "{}");
  // Taken over the whole data folder, because the entries below point at places outside dlc.
  const std::set<std::string> before = AllFilesUnder(data);
  // The first two entries have unusable checksums, the third an unusable address. None is left to
  // act on, so the answer is false and the stored copy stays.
  List({Entry(103, "../../prefs"), Entry(103, "a_b"), Entry(103, "abc", "http://h/x.mp4/../../../../prefs")});
  EXPECT_FALSE(Downloader()->IsDownloadRequestFile(103, kEnglish));
  EXPECT_EQ(AllFilesUnder(data), before);
  EXPECT_TRUE(log().Contains("[Error]Download skipped : 103 EN"));
  // A later usable entry for the same content still counts.
  List({Entry(103, "a/b"), Entry(103, "abd")});
  // The stored marker says abc and the usable entry abd, so a download is needed.
  EXPECT_TRUE(Downloader()->IsDownloadRequestFile(103, kEnglish));
}

// ---- downloads against the bundled server ------------------------------------

class DownloadRunTest : public DownloaderTest {
 protected:
  /// A fixtures folder whose cdn/ holds `files` (name → bytes).
  fs::path Fixtures(const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path root = harness.dataDir() / "fixtures";
    for (const auto& [name, bytes] : files) WriteWhole(root / "cdn" / name, bytes);
    return root;
  }

  // Needs a started server, since the base address comes from it.
  std::string Url(const std::string& name) const { return server->base() + "/cdn/" + name; }

  // True means that the routine ended within Run's time limit, not that the video arrived; a
  // failed download returns true as well.
  bool Download(int id) { return Run(Downloader()->RunDownloadContetnsAsync(kEnglish, id)); }

  /// What must hold after any download, whole or failed: no data file under
  /// its real name without all its bytes, and no marker without its file.
  void ExpectNoPartialState(const std::string& fullBytes) {
    // Meant for tests whose data files are .mp4 and all hold the same bytes.
    for (const std::string& name : Files()) {
      if (name.ends_with(".bin")) {
        // Cuts the name at its second underscore: in 103_EN_abc_.bin that is position 6, which
        // leaves 103_EN and gives 103_EN.mp4.
        const std::string data = name.substr(0, name.find('_', name.find('_') + 1)) + ".mp4";
        EXPECT_TRUE(fs::exists(dlc / data)) << "marker " << name << " without " << data;
      } else if (name.ends_with(".mp4")) {
        EXPECT_EQ(ReadWhole(dlc / name), fullBytes) << name << " is not whole";
      } else {
        // Any other name, such as a temporary file from an unfinished store, counts as a failure.
        ADD_FAILURE() << "left behind: " << name;
      }
    }
  }

  // 300003 bytes, far more than the faults that cut the body let through, with a distinct tail so
  // that a copy missing its end does not compare equal.
  const std::string video = std::string(300000, 'v') + "end";
};

TEST_F(DownloadRunTest, ADownloadStoresTheBytesThenTheMarkerAndReportsProgress) {
  StartServer(Fixtures({{"videos/103.mp4", video}}));
  SetOnline(true);
  List({Entry(103, "abc", Url("videos/103.mp4"))});
  std::vector<float> progress;
  Downloader()->onChangeProgressValue = [&](float p) { progress.push_back(p); };
  ASSERT_TRUE(Downloader()->IsDownloadRequestFile(103, kEnglish));
  ASSERT_TRUE(Download(103));
  EXPECT_EQ(Files(), (std::set<std::string>{"103_EN.mp4", "103_EN_abc_.bin"}));
  EXPECT_EQ(ReadWhole(dlc / "103_EN.mp4"), video);
  EXPECT_EQ(fs::file_size(dlc / "103_EN_abc_.bin"), 0u);
  EXPECT_EQ(Downloader()->GetDownloadFaildReason(), "");
  ASSERT_FALSE(progress.empty());
  // Progress may repeat a value but must not go back.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  for (float p : progress) EXPECT_TRUE(p >= 0 && p <= 1) << p;
  // The next visit's set-up sees a current copy.
  List({Entry(103, "abc", Url("videos/103.mp4"))});
  EXPECT_FALSE(Downloader()->IsDownloadRequestFile(103, kEnglish));
}

TEST_F(DownloadRunTest, AWebmAddressStoresAWebmFile) {
  StartServer(Fixtures({{"videos/103.webm", video}}));
  SetOnline(true);
  List({Entry(103, "v2", Url("videos/103.webm"))});
  ASSERT_TRUE(Download(103));
  EXPECT_EQ(Files(), (std::set<std::string>{"103_EN.webm", "103_EN_v2_.bin"}));
  // The extension comes from the address, both in this field and in the stored file's name.
  EXPECT_EQ(Downloader()->downloadFileFormat, ".webm");
}

TEST_F(DownloadRunTest, AllEntriesOfTheLanguageComeOneAfterAnother) {
  StartServer(Fixtures({{"videos/101.mp4", "one"}, {"videos/102.mp4", "two"}, {"videos/k.mp4", "ko"}}));
  SetOnline(true);
  // Set directly and not through List: the run without an id works from the patch's list itself.
  // It should pass over the Korean entry and the one whose tag has an underscore, and store the
  // other two.
  QBPatchDataContainer::lstDLCInfo = std::vector<QBDLCInfo>{
      Entry(101, "a", Url("videos/101.mp4")), Entry(101, "a", Url("videos/k.mp4"), "KO"),
      Entry(102, "b", Url("videos/102.mp4")), Entry(103, "bad_tag", Url("videos/102.mp4"))};
  ASSERT_TRUE(Run(Downloader()->RunDownloadContetnsAsync(kEnglish)));
  EXPECT_EQ(Files(), (std::set<std::string>{"101_EN.mp4", "101_EN_a_.bin", "102_EN.mp4", "102_EN_b_.bin"}));
  EXPECT_EQ(ReadWhole(dlc / "102_EN.mp4"), "two");
  EXPECT_FALSE(Downloader()->corTotallyDownload.IsRunning());
}

// One state of the network or server and what the downloader must make of it. An empty logged
// means that the log is not checked.
struct EnvCase {
  const char* name;
  bool online;
  const char* fault;  // on the video's path; nullptr for none
  const char* reason;
  bool stored;
  const char* logged;
};

class DownloadEnvTest : public DownloadRunTest, public ::testing::WithParamInterface<EnvCase> {};

TEST_P(DownloadEnvTest, WhyADownloadDidNotHappenIsToldOnlyForTheEnvironment) {
  const EnvCase& c = GetParam();
  std::vector<std::string> faults;
  // A fault is written as path=kind, for example /cdn/videos/103.mp4=status:500, and applies to
  // that path.
  if (c.fault) faults.push_back(std::string("/cdn/videos/103.mp4=") + c.fault);
  StartServer(Fixtures({{"videos/103.mp4", video}}), faults);
  SetOnline(c.online);
  List({Entry(103, "abc", Url("videos/103.mp4"))});
  ASSERT_TRUE(Download(103));
  EXPECT_EQ(Downloader()->GetDownloadFaildReason(), c.reason);
  EXPECT_EQ(Files().count("103_EN.mp4") == 1, c.stored);
  if (*c.logged) {
    EXPECT_TRUE(log().Contains(c.logged));
  }
  ExpectNoPartialState(video);
}

// Being offline is the one case here that gives the user a reason; server errors and broken
// transfers are logged and leave the reason empty. A slow answer is no failure, and the video is
// stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadEnvTest,
    ::testing::Values(EnvCase{"offline", false, nullptr, "No network.", false, ""},
                      EnvCase{"serverError", true, "status:500", "", false, "[Error]Download error :"},
                      EnvCase{"notFound", true, "status:404", "", false, "[Error]Download error :"},
                      EnvCase{"bodyCut", true, "body-cut:1000", "", false, "[Error]Download error :"},
                      EnvCase{"reset", true, "close", "", false, "[Error]Download error :"},
                      EnvCase{"slow", true, "delay:1500", "", true, "contents downloader: stored 103_EN.mp4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadRunTest, AFailedDownloadAfterAnOutdatedCopyLeavesNeitherFileNorMarker) {
  Put("103_EN.mp4", "old video");
  Put("103_EN_v1_.bin");
  StartServer(Fixtures({{"videos/103.mp4", video}}), {"/cdn/videos/103.mp4=body-cut:5000"});
  SetOnline(true);
  List({Entry(103, "v2", Url("videos/103.mp4"))});
  // This deletes the v1 file and its marker before the download starts, so once the transfer is
  // cut there is nothing old left to fall back on.
  ASSERT_TRUE(Downloader()->IsDownloadRequestFile(103, kEnglish));
  ASSERT_TRUE(Download(103));
  EXPECT_EQ(Files(), std::set<std::string>{});
  // The next visit asks again and this time the whole file comes.
  server->Stop();
  StartServer(harness.dataDir() / "fixtures");
  List({Entry(103, "v2", Url("videos/103.mp4"))});
  ASSERT_TRUE(Downloader()->IsDownloadRequestFile(103, kEnglish));
  ASSERT_TRUE(Download(103));
  EXPECT_EQ(Files(), (std::set<std::string>{"103_EN.mp4", "103_EN_v2_.bin"}));
  ExpectNoPartialState(video);
}

TEST_F(DownloadRunTest, AStoreThatFailsLeavesNoFileAndNoMarker) {
  StartServer(Fixtures({{"videos/103.mp4", video}}));
  SetOnline(true);
  List({Entry(103, "abc", Url("videos/103.mp4"))});
  // Makes the rename step of the file store fail as if the disk were full. The bytes have arrived
  // by then, so this tests the clean-up after a failed store, not a failed transfer.
  engine::FileIO::FailStepForTesting("rename", ENOSPC);
  ASSERT_TRUE(Download(103));
  // The injected failure is global, so it is switched off before anything else writes a file.
  engine::FileIO::FailStepForTesting("", 0);
  EXPECT_EQ(Files(), std::set<std::string>{});
  EXPECT_TRUE(log().Contains("[Error]Download error :cannot store 103_EN.mp4"));
}

}  // namespace
}  // namespace Quorbel::Util::Patcher::testing
