/*
 * Tests how Resources finds files, mounts folders, loads by type and caches, using files written
 * into a temporary folder. A small text loader counts its runs in the fixture, which lets a test
 * tell a cached result from a fresh read. Resource paths carry no extension; the type asked for
 * decides which extensions can match.
 */
#include <gtest/gtest.h>

#include "tests/engine/data/data_fixture.h"

namespace engine {
namespace {

struct TextAsset {
  std::string text;
};

class ResourcesTest : public testing::DataTest {
 protected:
  // Goes up on each run of the loader, also when the text turns out corrupt.
  int loads = 0;
  void SetUp() override {
    DataTest::SetUp();
    // The lambda counts into this test object, so it is registered anew for each test.
    // DataTest::SetUp has to come first, as it sets the folder and the roots.
    Resources::RegisterLoader<TextAsset>({".txt"}, [this](const std::string& file) -> std::shared_ptr<TextAsset> {
      ++loads;
      std::ifstream in(file);
      std::string text((std::istreambuf_iterator<char>(in)), {});
      // A null result is how a loader reports a file it cannot decode.
      if (text == "corrupt") return nullptr;
      return std::make_shared<TextAsset>(TextAsset{text});
    });
  }
};

TEST_F(ResourcesTest, ProbeIgnoresTypeAndCase) {
  Write("_common/sounds/res-en/button.wav", "RIFF");
  Write("PolicyScene/Prefabs/PolicyCanvas.json", "{}");
  struct Case {
    const char* path;
    bool exists;
  };
  // Letter case does not matter, but the folder must match: the res-en file answers neither for
  // res-ko nor for the folder above. A folder is not a resource, and neither is an empty path.
  const Case cases[] = {{"_common/sounds/res-en/button", true}, {"_common/sounds/res-ko/button", false},
                        {"_common/sounds/button", false},       {"policyscene/prefabs/policycanvas", true},
                        {"PolicyScene/Prefabs", false},          {"", false}};
  for (const Case& c : cases) EXPECT_EQ(Resources::Exists(c.path), c.exists) << c.path;
}

// An activity's own folder mounted at its resource folder: found there, behind
// the roots before it, and a file's resource path includes the mount point.
TEST_F(ResourcesTest, AMountedFolderIsFoundAtItsMountPoint) {
  Write("gamescenes/games/bread/prefabs/activity.txt", "shared");
  Write("gamescenes/games/bread/prefabs/ui.txt", "shared ui");
  const auto own = harness.dataDir() / "bread";
  std::filesystem::create_directories(own / "prefabs");
  std::ofstream(own / "prefabs" / "activity.txt") << "own";
  std::ofstream(own / "prefabs" / "normal.txt") << "own normal";
  // The own folder is listed first, so its activity.txt hides the shared one, while ui is still
  // found in the shared folder behind it.
  Resources::SetRoots({{own.string(), "gamescenes/games/bread"}, assets.string()});

  EXPECT_EQ(Resources::Load<TextAsset>("gamescenes/games/bread/prefabs/activity")->text, "own");
  EXPECT_EQ(Resources::Load<TextAsset>("gamescenes/games/bread/prefabs/normal")->text, "own normal");
  EXPECT_EQ(Resources::Load<TextAsset>("gamescenes/games/bread/prefabs/ui")->text, "shared ui");
  // Mounted files are reachable only below the mount point, not by their path within the folder.
  EXPECT_FALSE(Resources::Exists("prefabs/normal"));
  EXPECT_EQ(Resources::ResourcePathOf((own / "prefabs" / "normal.txt").string()),
            "gamescenes/games/bread/prefabs/normal.txt");
  EXPECT_EQ(Resources::ResourcePathOf((assets / "gamescenes/games/bread/prefabs/ui.txt").string()),
            "gamescenes/games/bread/prefabs/ui.txt");
  // A file under none of the roots has no resource path and gives an empty text.
  EXPECT_EQ(Resources::ResourcePathOf((harness.dataDir() / "elsewhere.txt").string()), "");
}

TEST_F(ResourcesTest, TypedLoadUsesItsOwnExtensionsAndTheCache) {
  Write("notes/hello.txt", "hello");
  Write("notes/other.json", "{}");
  auto a = Resources::Load<TextAsset>("notes/hello");
  auto b = Resources::Load<TextAsset>("notes/hello");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text, "hello");
  // Compares the pointers, so equal text in two separate objects would not pass.
  EXPECT_EQ(a, b) << "cached";
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(Resources::Load<TextAsset>("notes/other"), nullptr) << "a .json is not a text asset";
}

TEST_F(ResourcesTest, ReleaseDropsOnlyWhatNothingHolds) {
  Write("a.txt", "a");
  Write("b.txt", "b");
  auto held = Resources::Load<TextAsset>("a");
  // The result is dropped at once, which leaves b held by the cache alone.
  Resources::Load<TextAsset>("b");
  EXPECT_EQ(Resources::CachedCount(), 2u);
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1);
  // The same object comes back without a read, as the held pointer kept it from being released.
  EXPECT_EQ(Resources::Load<TextAsset>("a"), held);
  Resources::Load<TextAsset>("b");
  EXPECT_EQ(loads, 3) << "b was read again after its release";
}

TEST_F(ResourcesTest, AFileThatDoesNotDecodeIsLoggedAndYieldsNone) {
  Write("broken.txt", "corrupt");
  EXPECT_EQ(Resources::Load<TextAsset>("broken"), nullptr);
  EXPECT_TRUE(log().Contains("broken.txt' could not be read"));
}

}  // namespace
}  // namespace engine
