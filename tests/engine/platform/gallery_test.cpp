/*
 * Checks how pictures are saved into album folders: which album and file names are accepted, where
 * files land, and how the outcome is reported. Names are first tested alone as a table of inputs
 * and results, then through real saves into a temporary pictures folder. A save reports through a
 * callback on a later frame, so the tests must step the engine before they look at the result. The
 * in-memory gallery at the end follows the same name rules and can be told to fail.
 */
#include "engine/platform/gallery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/platform/desktop/desktop_gallery.h"
#include "engine/platform/fake/fake_gallery.h"
#include "engine/platform/platform.h"
#include "tests/engine/platform/env_guard.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// An empty kept means that the name is refused outright, not replaced by another.
struct NameCase {
  std::string name;
  std::optional<std::string> kept;
};
// PrintToString escapes control and broken bytes, which would otherwise garble the test output.
void PrintTo(const NameCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.name); }

class SanitiseGalleryNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SanitiseGalleryNameTest, KeepsOneSafeNameOrRefuses) {
  const NameCase& c = GetParam();
  EXPECT_EQ(SanitiseGalleryName(c.name), c.kept) << "name '" << c.name << "'";
}

// Three outcomes are covered. Characters that file systems dislike become "_" one for one, outer
// spaces and trailing dots are trimmed, and a leading dot turns into "_", so "..hidden" gives
// "_.hidden". Path separators, control characters, malformed UTF-8 and direction overrides refuse
// the whole name, as does a name with nothing left, such as "...". The case with a zero byte
// passes its length of 3, since the literal alone would end at the zero.
INSTANTIATE_TEST_SUITE_P(
    Names, SanitiseGalleryNameTest,
    ::testing::Values(
        NameCase{"Tidelet Play", "Tidelet Play"}, NameCase{"capcther240309140507.jpg", "capcther240309140507.jpg"},
        NameCase{"타이들렛 놀이", "타이들렛 놀이"}, NameCase{"Тайдлет", "Тайдлет"},
        NameCase{"a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"}, NameCase{"  padded name. . ", "padded name"},
        NameCase{".hidden", "_hidden"}, NameCase{"..hidden", "_.hidden"}, NameCase{"..", std::nullopt},
        NameCase{".", std::nullopt}, NameCase{"...", std::nullopt}, NameCase{"", std::nullopt},
        NameCase{"   ", std::nullopt}, NameCase{"../escape", std::nullopt}, NameCase{"a/b", std::nullopt},
        NameCase{"/etc", std::nullopt}, NameCase{"a\\b", std::nullopt}, NameCase{"a\nb", std::nullopt},
        NameCase{"a\tb", std::nullopt}, NameCase{"a\x7f", std::nullopt}, NameCase{std::string("a\0b", 3), std::nullopt},
        NameCase{"\xff\xfe", std::nullopt}, NameCase{"\xc0\xaf", std::nullopt},  // an overlong "/"
        NameCase{"\xc2\x85line", std::nullopt},                                   // C1 control
        NameCase{"photo\xe2\x80\xaegpj.exe", std::nullopt}));                     // right-to-left override

TEST(SanitiseGalleryName, LongNamesAreCutKeepingTheExtensionAndWholeCharacters) {
  // 304 bytes go in and 200 come out: 196 letters and the four bytes of ".jpg". Cutting the end
  // off blindly would lose the extension.
  auto latin = SanitiseGalleryName(std::string(300, 'a') + ".jpg");
  ASSERT_TRUE(latin);
  EXPECT_EQ(latin->size(), 200u);
  EXPECT_EQ(latin->substr(latin->size() - 4), ".jpg");

  // 120 characters make 360 bytes. As 200 is not a multiple of 3, a cut at exactly 200 would split
  // a character; 198 bytes, or 66 characters, is the most that fits.
  std::string korean;
  for (int i = 0; i < 120; ++i) korean += "가";  // 3 bytes each
  auto cut = SanitiseGalleryName(korean);
  ASSERT_TRUE(cut);
  EXPECT_LE(cut->size(), 200u);
  EXPECT_EQ(cut->size() % 3, 0u) << "a character was split";
  EXPECT_EQ(SanitiseGalleryName(*cut), cut) << "the cut name must itself be valid";
}

class DesktopGalleryTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    Platform::InstallForTests(&engine());
    // The pictures folder sits inside the harness data folder, so a test can search the parent for
    // files that landed outside it.
    pictures = harness.dataDir() / "pictures";
    gallery = std::make_unique<DesktopGallery>(pictures.string(), true, harness.dataDir().string());
  }
  // Saves and runs the frame that reports back.
  std::pair<bool, std::string> Save(const std::string& album, const std::string& file) {
    // Stays empty until the callback runs. The callback writes to this local by reference, so the
    // frame that delivers it has to be stepped before Save returns.
    std::optional<std::pair<bool, std::string>> result;
    gallery->SaveImage(picture, album, file, [&](bool ok, std::string path) { result = {ok, path}; });
    EXPECT_FALSE(result) << "the report comes on a later frame";
    StepFrames(1);
    EXPECT_TRUE(result);
    // A missing report becomes a failed result, so the caller goes on to its own checks instead of
    // reading an empty optional.
    return result.value_or(std::pair<bool, std::string>{false, "no report"});
  }
  // The root must exist, as the directory iterator throws otherwise.
  std::vector<fs::path> FilesUnder(const fs::path& root) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) out.push_back(e.path());
    return out;
  }

  // The sides differ, so swapped width and height would be noticed.
  Image picture{4, 3, Rgba8{10, 200, 30, 255}};
  fs::path pictures;
  std::unique_ptr<DesktopGallery> gallery;
};

TEST_F(DesktopGalleryTest, WritesAPngIntoTheAlbumFolder) {
  auto [ok, path] = Save("Tidelet Play", "capcther240309140507.jpg");
  ASSERT_TRUE(ok);
  EXPECT_EQ(fs::path(path), pictures / "Tidelet Play" / "capcther240309140507.jpg");
  Image back;
  // The name is kept as given, .jpg included, but the content is PNG and is decoded as such.
  ASSERT_TRUE(DecodePng(path, back));
  EXPECT_EQ(back.width, 4);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.Pixel(2, 1), (Rgba8{10, 200, 30, 255}));
  EXPECT_TRUE(log().Contains("gallery: saved"));
}

TEST_F(DesktopGalleryTest, ASecondSaveUnderTheSameNameKeepsTheFirst) {
  auto first = Save("Album", "shot.png");
  auto second = Save("Album", "shot.png");
  ASSERT_TRUE(first.first && second.first);
  // The number goes before the extension, so the file keeps its type and the first picture is not
  // overwritten.
  EXPECT_EQ(fs::path(second.second).filename(), "shot (2).png");
  EXPECT_TRUE(fs::exists(first.second));
  EXPECT_EQ(FilesUnder(pictures).size(), 2u);
}

TEST_F(DesktopGalleryTest, NameWithoutExtensionGetsOne) {
  auto [ok, path] = Save("Album", "drawing");
  ASSERT_TRUE(ok);
  EXPECT_EQ(fs::path(path).filename(), "drawing.png");
}

struct EscapeCase {
  const char* album;
  const char* file;
};

class GalleryEscapeTest : public DesktopGalleryTest, public ::testing::WithParamInterface<EscapeCase> {};

// A refused save must report an empty path as well as false. The search covers the whole data
// folder, one level above the pictures, where a name with ".." would come out.
TEST_P(GalleryEscapeTest, NothingIsWrittenOutsideThePicturesFolder) {
  auto [ok, path] = Save(GetParam().album, GetParam().file);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(path.empty());
  for (const fs::path& f : FilesUnder(harness.dataDir()))
    EXPECT_NE(f.extension(), ".png") << "written: " << f;
}

INSTANTIATE_TEST_SUITE_P(Attempts, GalleryEscapeTest,
                         ::testing::Values(EscapeCase{"..", "x.png"}, EscapeCase{"a", "../x.png"},
                                           EscapeCase{"a/../..", "x.png"}, EscapeCase{"/tmp", "x.png"},
                                           EscapeCase{"a", "/tmp/x.png"}, EscapeCase{"a", ".."},
                                           EscapeCase{"a\nb", "x.png"}, EscapeCase{"", "x.png"},
                                           EscapeCase{"a", ""}));

TEST_F(DesktopGalleryTest, BytesThatAreNoPictureAreRefused) {
  std::optional<bool> ok;
  gallery->SaveEncoded({'h', 'e', 'l', 'l', 'o'}, "Album", "x.png", [&](bool r, std::string) { ok = r; });
  StepFrames(1);
  // An empty optional is not equal to false, so this also fails when no report came.
  EXPECT_EQ(ok, false);
  EXPECT_FALSE(fs::exists(pictures / "Album" / "x.png"));
}

TEST(DesktopGallery, PicturesFolderFromTheSettingElseTheDataFolderWhenHeadless) {
  test::EnvGuard env;
  // Cleared first, so that a value set on the machine running the test cannot change the first two
  // results.
  env.Set("TIDELET_PICTURES_DIR", std::nullopt);
  EXPECT_EQ(DesktopGallery("", true, "/data").PicturesDir(), "/data/Pictures");
  EXPECT_EQ(DesktopGallery("/given", true, "/data").PicturesDir(), "/given");
  env.Set("TIDELET_PICTURES_DIR", "/from/env");
  EXPECT_EQ(DesktopGallery("", true, "/data").PicturesDir(), "/from/env");
  // The variable is honoured with and without the headless flag; the folder under the data path is
  // what headless falls back to when nothing else is given.
  EXPECT_EQ(DesktopGallery("", false, "/data").PicturesDir(), "/from/env");
}

TEST(FakeGallery, KeepsPicturesInMemoryAndCanFail) {
  engine::testing::EngineHarness harness;
  FakePlatform fakes = Platform::InstallForTests(&harness.engine());
  std::vector<bool> results;
  Platform::Gallery().SaveImage(Image(2, 2), "Album", "a.png", [&](bool ok, std::string) { results.push_back(ok); });
  Platform::Gallery().SaveImage(Image(2, 2), "..", "a.png", [&](bool ok, std::string) { results.push_back(ok); });
  // Set between the saves, so the second failure comes from the name ".." and the third from this
  // switch. Results arrive in the order of the saves, and just the first picture is stored.
  fakes.gallery->SetFailing(true);
  Platform::Gallery().SaveImage(Image(2, 2), "Album", "b.png", [&](bool ok, std::string) { results.push_back(ok); });
  harness.StepFrames(1);
  EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
  ASSERT_EQ(fakes.gallery->saved().size(), 1u);
  EXPECT_EQ(fakes.gallery->saved()[0].path, "gallery/Album/a.png");
}

}  // namespace
}  // namespace engine
