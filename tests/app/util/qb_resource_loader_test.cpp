/*
 * Checks how a resource is found by language, both in the built-in asset folders and in a bundle
 * folder on disk. A lookup tries the language's `res-xx` folder beside the file, then `res-en`,
 * then the plain path, and logs an error if all fail. The tests write small text files whose
 * content names their own location, so the loaded text shows which candidate won. Bundle lookups
 * follow the same steps under an `assets/resources/` prefix and stay inside the bundle's folder.
 */
#include "app/util/qb_resource_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {
namespace fs = std::filesystem;

// A resource type of the tests: the file's text.
struct TextAsset {
  std::string text;
};

// Serves as the reader for both the built-in resources and bundles; binary mode keeps the bytes
// exactly as written.
std::shared_ptr<TextAsset> ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::make_shared<TextAsset>(TextAsset{std::string((std::istreambuf_iterator<char>(in)), {})});
}

// Creates the parent folders first, since opening a stream does not create them.
void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Registers the text type twice because built-in resources and bundles each keep their own list of
// formats.
class ResourceLoaderTest : public engine::testing::EngineTest {
 protected:
  fs::path assets;
  void SetUp() override {
    assets = harness.dataDir() / "assets";
    fs::create_directories(assets);
    engine::Resources::RegisterLoader<TextAsset>({".txt"}, ReadText);
    engine::Resources::SetRoots({assets.string()});
    QBAssetBundle::RegisterFormat<TextAsset>({".txt"}, ReadText);
  }
  void TearDown() override { engine::Resources::Clear(); }
  // Each file's text is its own path, so a result names where it came from.
  void Put(const std::vector<std::string>& files) {
    for (const std::string& f : files) WriteFile(assets / f, f);
    // The files are written after the roots were set, so the resource index has to be renewed
    // before they can be found.
    engine::Resources::Refresh();
  }
};

// One row of the fallback table: the files that exist, the two sources of the language, and the
// file that must win.
struct LoadCase {
  const char* name;
  std::vector<std::string> files;  // under the asset folder
  const char* device;
  // A plain number instead of the enum, so that rows can also pass values beyond its table, such
  // as 57.
  std::optional<int> language;  // none: the device's language
  const char* path;
  const char* from;  // the file the result was read from; nullptr: none found
};

class LoadFallback : public ResourceLoaderTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadFallback, TriesTheLanguageThenEnglishThenThePlainPath) {
  const LoadCase& c = GetParam();
  Put(c.files);
  engine::Application::SetSystemLanguageCode(c.device);
  std::optional<DeviceLanguage> language;
  if (c.language) language = static_cast<DeviceLanguage>(*c.language);

  auto loaded = QBResourceLoader::Load<TextAsset>(c.path, language);

  if (c.from) {
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->text, c.from);
    // A fallback that succeeds stays silent; the Korean text is the "does not exist" error.
    EXPECT_FALSE(log().Contains("존재하지 않습니다"));
  } else {
    EXPECT_FALSE(loaded);
    // One error for the whole lookup, naming the path as the caller gave it and not each variant
    // that was tried.
    EXPECT_EQ(log().Count(std::string(c.path) + " 이(가) 존재하지 않습니다."), 1);
  }
}

// With device "ko" and path "voices/hello", the candidates are voices/res-ko/hello,
// voices/res-en/hello and voices/hello. A given language replaces the device's: 22 picks res-ja on
// a Korean device, and 57 picks res-en even though res-ko exists. The exception is 42, which falls
// back to the device's language. A path without a slash puts the folder in front, as in
// res-ko/voice.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadFallback,
    ::testing::Values(
        LoadCase{"KoreanDeviceWithOnlyEnglish", {"_common/sounds/res-en/button.txt"}, "ko", {}, "_common/sounds/button",
                 "_common/sounds/res-en/button.txt"},
        LoadCase{"KoreanDeviceWithKorean",
                 {"_common/sounds/res-ko/button.txt", "_common/sounds/res-en/button.txt", "_common/sounds/button.txt"},
                 "ko", {}, "_common/sounds/button", "_common/sounds/res-ko/button.txt"},
        LoadCase{"NeitherVariantTakesThePlainPath", {"_common/sounds/button.txt"}, "ko", {}, "_common/sounds/button",
                 "_common/sounds/button.txt"},
        LoadCase{"NoneReportedIsTheDeviceLanguage",
                 {"titlescene/images/res-ja/title.txt", "titlescene/images/res-en/title.txt"}, "ja", 42,
                 "titlescene/images/title", "titlescene/images/res-ja/title.txt"},
        LoadCase{"RomanianLooksInRm", {"voices/res-rm/hello.txt", "voices/res-ro/hello.txt"}, "en", 29,
                 "voices/hello", "voices/res-rm/hello.txt"},
        LoadCase{"AGivenLanguageBeatsTheDevice", {"voices/res-ko/hello.txt", "voices/res-ja/hello.txt"}, "ko", 22,
                 "voices/hello", "voices/res-ja/hello.txt"},
        LoadCase{"AboveTheTableIsEnglish", {"voices/res-ko/hello.txt", "voices/res-en/hello.txt"}, "ko", 57,
                 "voices/hello", "voices/res-en/hello.txt"},
        LoadCase{"APathWithoutSlash", {"res-ko/voice.txt", "voice.txt"}, "ko", {}, "voice", "res-ko/voice.txt"},
        LoadCase{"APathWithoutSlashFallsBackToItself", {"voice.txt"}, "ko", {}, "voice", "voice.txt"},
        // The probe asks for any type: another type in the language folder
        // stops the English fallback, and the plain path serves.
        LoadCase{"TheProbeIsUntyped",
                 {"voices/res-ko/hello.json", "voices/res-en/hello.txt", "voices/hello.txt"}, "ko", {}, "voices/hello",
                 "voices/hello.txt"},
        LoadCase{"NothingAnywhere", {"voices/res-ko/other.txt"}, "ko", {}, "voices/hello", nullptr},
        LoadCase{"AnUnusedLanguageFolderIsNotTheFallback", {"voices/res-ja/hello.txt"}, "ko", {}, "voices/hello",
                 nullptr}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

class BundleTest : public ResourceLoaderTest {
 protected:
  fs::path bundleDir;
  void SetUp() override {
    // The base set-up comes first because it registers the text format that the bundles read with.
    ResourceLoaderTest::SetUp();
    bundleDir = harness.dataDir() / "dlc" / "bundle";
    fs::create_directories(bundleDir);
  }
  // The "bundle:" mark sets these texts apart from built-in files of the same path. The tests
  // write their files before they construct the bundle.
  void PutInBundle(const std::vector<std::string>& files) {
    for (const std::string& f : files) WriteFile(bundleDir / f, "bundle:" + f);
  }
};

TEST_F(BundleTest, LoadsWithThePrefixAndTheBundlesOwnLanguageFolders) {
  engine::Application::SetSystemLanguageCode("ko");
  PutInBundle({"assets/resources/voices/res-ko/hello.txt", "assets/resources/voices/res-en/hello.txt",
               "assets/resources/voices/res-en/bye.txt", "assets/resources/Voices/Plain.TXT"});
  Put({"voices/res-ko/bye.txt"});  // the built-in resources say nothing about the bundle
  QBAssetBundle bundle(bundleDir);

  struct Case {
    const char* path;
    std::optional<DeviceLanguage> language;
    const char* from;
  };
  // French has no folder here, so it ends at res-en. "voices/bye" also gives res-en, because the
  // Korean file exists only among the built-in resources. "voices/plain" finds Voices/Plain.TXT,
  // so neither the path nor the extension depends on case.
  const Case cases[] = {
      {"voices/hello", std::nullopt, "bundle:assets/resources/voices/res-ko/hello.txt"},
      {"voices/hello", DeviceLanguage::French, "bundle:assets/resources/voices/res-en/hello.txt"},
      {"voices/bye", std::nullopt, "bundle:assets/resources/voices/res-en/bye.txt"},
      {"voices/plain", std::nullopt, "bundle:assets/resources/Voices/Plain.TXT"},
  };
  for (const Case& c : cases) {
    auto loaded = QBResourceLoader::LoadFormAssetBundle<TextAsset>(bundle, c.path, c.language);
    ASSERT_TRUE(loaded) << c.path;
    EXPECT_EQ(loaded->text, c.from);
  }
  EXPECT_FALSE(log().Contains("존재하지 않습니다"));
}

// A bundle lookup does not fall back to the built-in resources, and its error names the path with
// the prefix added.
TEST_F(BundleTest, MissingIsAnErrorNamingThePrefixedPath) {
  Put({"voices/hello.txt"});  // built in, but not in the bundle
  QBAssetBundle bundle(bundleDir);
  EXPECT_FALSE(QBResourceLoader::LoadFormAssetBundle<TextAsset>(bundle, "voices/hello"));
  EXPECT_EQ(log().Count("assets/resources/voices/hello 이(가) 존재하지 않습니다."), 1);
}

// The targets really exist, so a false result means a refusal and not a missing file. The routes
// out are a relative path, an absolute path, a link inside the folder, and a path that climbs past
// the prefix: from assets/resources, three steps up lead to the folder that holds secret.txt.
TEST_F(BundleTest, NothingOutsideTheFolderIsRead) {
  WriteFile(harness.dataDir() / "dlc" / "secret.txt", "secret");
  WriteFile(harness.dataDir() / "outside" / "assets" / "resources" / "x.txt", "outside");
  fs::create_directory_symlink(harness.dataDir() / "outside", bundleDir / "linked");
  QBAssetBundle bundle(bundleDir);
  EXPECT_FALSE(bundle.LoadAsset<TextAsset>("../secret"));
  EXPECT_FALSE(bundle.LoadAsset<TextAsset>(bundleDir.parent_path().string() + "/secret"));
  EXPECT_FALSE(bundle.Contains("linked/assets/resources/x"));
  EXPECT_FALSE(QBResourceLoader::LoadFormAssetBundle<TextAsset>(bundle, "../../../secret"));
}

// The fixture registers only the text type for bundles, so templates must be readable by default.
// There is no res-en folder here, so the lookup also ends at the plain path.
TEST_F(BundleTest, ReadsTemplatesWithoutARegistration) {
  PutInBundle({});
  WriteFile(bundleDir / "assets/resources/prefabs/activity.json", R"({"name": "activity_root"})");
  QBAssetBundle bundle(bundleDir);
  auto templ = QBResourceLoader::LoadFormAssetBundle<engine::Template>(bundle, "prefabs/activity", DeviceLanguage::English);
  ASSERT_TRUE(templ);
  EXPECT_EQ(templ->rootName(), "activity_root");
}

// Constructing a bundle on a folder that does not exist must not fail; lookups simply find
// nothing.
TEST_F(BundleTest, AMissingFolderIsAnEmptyBundle) {
  QBAssetBundle bundle(harness.dataDir() / "not-downloaded");
  EXPECT_FALSE(bundle.Contains("assets/resources/voices/hello"));
  EXPECT_FALSE(QBResourceLoader::LoadFormAssetBundle<TextAsset>(bundle, "voices/hello"));
}

}  // namespace
}  // namespace Quorbel::Util
