/*
 * Checks how request paths are turned into files and how placeholders in fixture texts are filled.
 * Each test builds a small tree with a fixtures folder, a folder of generated files and one file
 * outside both, then asks a FixtureStore made over the two folders. Find returns a file's path or
 * nothing, and Render returns the finished text.
 */
#include "fixture_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace tools {
namespace {

namespace fs = std::filesystem;

class FixtureStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tidelet-fixtures-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    Write(root_ / "fixtures" / "cdn" / "list.json", "fixture list");
    // The same relative path exists in both folders, so the result of Find shows which one is
    // searched first.
    Write(root_ / "files" / "cdn" / "list.json", "generated list");
    Write(root_ / "files" / "cdn" / "videos" / "101.mp4", std::string(1234, 'v'));
    Write(root_ / "secret.txt", "outside");
    // A link inside the served folder whose target lies outside it: its spelling is harmless, so
    // only looking at where it leads can refuse it.
    fs::create_symlink(root_ / "secret.txt", root_ / "fixtures" / "cdn" / "link.txt");
  }
  void TearDown() override { fs::remove_all(root_); }

  static void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test looks for the file.
    std::ofstream(path, std::ios::binary) << text;
  }

  FixtureStore Store() const { return FixtureStore(root_ / "fixtures", root_ / "files"); }

  fs::path root_;
};

TEST_F(FixtureStoreTest, FindsFixturesBeforeGeneratedFiles) {
  FixtureStore store = Store();
  EXPECT_EQ(store.Find("/cdn/list.json"), root_ / "fixtures" / "cdn" / "list.json");
  EXPECT_EQ(store.Find("/cdn/videos/101.mp4"), root_ / "files" / "cdn" / "videos" / "101.mp4");
  EXPECT_EQ(store.Find("/cdn/videos/102.mp4"), std::nullopt);
  EXPECT_EQ(store.Find("/cdn/videos"), std::nullopt);  // a folder is not served
}

TEST_F(FixtureStoreTest, NoPathLeavesItsFolder) {
  FixtureStore store = Store();
  // Some of these would reach a real file if they were tidied up, such as /cdn/./list.json. They
  // are refused as written, so each file has one spelling.
  for (const char* path : {"/../secret.txt", "/cdn/../../secret.txt", "/cdn/./list.json", "//cdn/list.json",
                           "/cdn//list.json", "/cdn/list.json/", "cdn/list.json", "", "/", "/cdn\\..\\..\\secret.txt",
                           "/cdn/link.txt"}) {
    EXPECT_EQ(store.Find(path), std::nullopt) << path;
  }
}

TEST_F(FixtureStoreTest, RenderFillsThePlaceholders) {
  FixtureStore store = Store();
  struct Case {
    const char* text;
    const char* rendered;
  };
  // A size placeholder becomes a byte count, here the 1234 bytes written in SetUp. It becomes 0
  // for a missing file or one outside the folders, though secret.txt has 7 bytes. Unknown or
  // unclosed placeholders stay as they are.
  for (const Case& c : {
           Case{R"({"url": "{{base}}/cdn/list.json"})", R"({"url": "http://127.0.0.1:9/cdn/list.json"})"},
           Case{"/{{app_id}}/subscribe/", "/net.example.app/subscribe/"},
           Case{R"("size": {{size:cdn/videos/101.mp4}})", R"("size": 1234)"},
           Case{R"("size": {{size:cdn/videos/999.mp4}})", R"("size": 0)"},
           Case{R"("size": {{size:../secret.txt}})", R"("size": 0)"},
           Case{"{{unknown}} stays", "{{unknown}} stays"},
           Case{"{{base}}{{base}}", "http://127.0.0.1:9http://127.0.0.1:9"},
           Case{"open {{base", "open {{base"},
           Case{"no placeholders", "no placeholders"},
       }) {
    EXPECT_EQ(store.Render(c.text, "http://127.0.0.1:9", "net.example.app"), c.rendered) << c.text;
  }
}

}  // namespace
}  // namespace tools
