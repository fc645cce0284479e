// The pictures drawn from art/images, checked against the list template authors
// work from (art/images/README.md): every row names a PNG that the build made at the
// documented size, the list and the build agree, nothing is cropped, backgrounds
// have no holes, and each variant really differs from its sibling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/image.h"

namespace engine {
namespace {

struct Row {
  std::string resource;
  int width = 0;
  int height = 0;
};

// The README files with picture tables: art/images/README.md and each
// activity's art/README.md, '|'-separated.
std::vector<std::string> Readmes() {
  std::vector<std::string> files;
  std::stringstream all(TIDELET_ART_READMES);
  std::string file;
  while (std::getline(all, file, '|'))
    if (!file.empty()) files.push_back(file);
  return files;
}

// Rows of the READMEs' picture tables: "| `path` | WIDTHxHEIGHT | pivot | what |".
std::vector<Row> ReadmeRows() {
  std::vector<Row> rows;
  const std::regex row(R"(^\| `([^`]+)` \| (\d+)x(\d+) \|)");
  for (const std::string& file : Readmes()) {
    std::ifstream in(file);
    EXPECT_TRUE(in) << file;
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (std::regex_search(line, m, row)) {
        rows.push_back({m[1], std::stoi(m[2]), std::stoi(m[3])});
      }
    }
  }
  return rows;
}

// What the build's tidelet_image() calls draw, one resource path a line.
std::vector<std::string> BuiltResources() {
  std::ifstream in(TIDELET_ART_RESOURCES);
  std::vector<std::string> list;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) list.push_back(line);
  }
  return list;
}

// A full-screen picture: "<folder>/bg", or "<folder>/bg_NN" where an
// activity has one per variant (music tap's stages), and the title's cover
// in each language.
bool IsBackground(const std::string& resource) {
  static const std::regex background(R"(/bg(_\d\d)?$|^titlescene/images/res-[a-z]+/cover$)");
  return std::regex_search(resource, background);
}

// Decoded pictures, kept for the whole test program (the large backgrounds are
// read by several tests).
const Image& Picture(const std::string& resource) {
  static std::map<std::string, Image> cache;
  auto it = cache.find(resource);
  if (it == cache.end()) {
    Image image;
    std::string error;
    if (!DecodePng(std::string(TIDELET_ART_ASSETS) + "/" + resource + ".png", image, &error)) {
      ADD_FAILURE() << resource << ": " << error;
    }
    it = cache.emplace(resource, std::move(image)).first;
  }
  return it->second;
}

class ArtPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rows_ = new std::vector<Row>(ReadmeRows()); }
  static void TearDownTestSuite() {
    delete rows_;
    rows_ = nullptr;
  }
  void SetUp() override { ASSERT_FALSE(rows_->empty()) << "no picture rows read from " << TIDELET_ART_READMES; }
  static std::vector<Row>* rows_;
};
std::vector<Row>* ArtPictures::rows_ = nullptr;

TEST_F(ArtPictures, ReadmeListsExactlyWhatTheBuildDraws) {
  std::vector<std::string> built = BuiltResources();
  ASSERT_FALSE(built.empty()) << "nothing read from " << TIDELET_ART_RESOURCES;
  std::multiset<std::string> listed;
  for (const Row& r : *rows_) listed.insert(r.resource);
  std::set<std::string> drawn(built.begin(), built.end());

  EXPECT_EQ(drawn.size(), built.size()) << "the build draws some resource twice";
  for (const std::string& r : drawn) {
    EXPECT_EQ(listed.count(r), 1u) << r << " is drawn but listed " << listed.count(r) << " times in the README";
  }
  for (const std::string& r : listed) {
    EXPECT_TRUE(drawn.count(r)) << r << " is listed in the README but the build does not draw it";
  }
}

TEST_F(ArtPictures, EachIsAPngOfItsDocumentedSize) {
  for (const Row& r : *rows_) {
    const Image& image = Picture(r.resource);
    if (image.Empty()) continue;  // the decode failure is already reported
    EXPECT_EQ(image.width, r.width) << r.resource;
    EXPECT_EQ(image.height, r.height) << r.resource;
  }
}

// Edges that a picture may touch on purpose: a tile meets its neighbours, a lane
// stripe runs off the top and bottom.
struct OpenEdges {
  bool top = false, bottom = false, left = false, right = false;
};
const std::map<std::string, OpenEdges>& EdgeExceptions() {
  static const std::map<std::string, OpenEdges> open = {
      {"gamescenes/mainscene/images/seasonal/garland", {false, false, true, true}},
      {"gamescenes/games/bread/images/lane_hint", {true, true, false, false}},
      // The race's strip panels are laid end to end and meet the sky above.
      {"gamescenes/games/running/images/game_run_bg_far", {true, true, true, true}},
      {"gamescenes/games/running/images/game_run_bg_ground", {true, true, true, true}},
      // The colouring toolbar's tray runs off the bottom of the screen.
      {"gamescenes/games/coloring/images/ui/toolbar", {false, true, true, true}},
  };
  return open;
}

// Pictures that fill their whole rectangle: the colouring boards and their
// frames (the canvas's size), the paper under them, and the seamless tiles.
bool IsFullBleed(const std::string& resource) {
  static const std::regex full(R"(^gamescenes/games/coloring/images/(board/|glitters/|patterns/|frame_|ui/white$))");
  return std::regex_search(resource, full);
}

TEST_F(ArtPictures, SpritesAreNotCroppedAtTheirEdges) {
  for (const Row& r : *rows_) {
    if (IsBackground(r.resource)) continue;
    const Image& image = Picture(r.resource);
    if (image.Empty()) continue;
    OpenEdges open;
    if (auto it = EdgeExceptions().find(r.resource); it != EdgeExceptions().end()) open = it->second;
    if (IsFullBleed(r.resource)) open = {true, true, true, true};
    int touching[4] = {0, 0, 0, 0};  // top, bottom, left, right
    int opaque = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (image.Pixel(x, y).a == 0) continue;
        ++opaque;
        if (y == 0) ++touching[0];
        if (y == image.height - 1) ++touching[1];
        if (x == 0) ++touching[2];
        if (x == image.width - 1) ++touching[3];
      }
    }
    EXPECT_GT(opaque, image.width * image.height / 50) << r.resource << " is (nearly) blank";
    if (!open.top) {
      EXPECT_EQ(touching[0], 0) << r.resource << " is cut at the top";
    }
    if (!open.bottom) {
      EXPECT_EQ(touching[1], 0) << r.resource << " is cut at the bottom";
    }
    if (!open.left) {
      EXPECT_EQ(touching[2], 0) << r.resource << " is cut at the left";
    }
    if (!open.right) {
      EXPECT_EQ(touching[3], 0) << r.resource << " is cut at the right";
    }
  }
}

TEST_F(ArtPictures, BackgroundsAreOpaqueEverywhere) {
  int backgrounds = 0;
  for (const Row& r : *rows_) {
    if (!IsBackground(r.resource)) continue;
    ++backgrounds;
    const Image& image = Picture(r.resource);
    int holes = 0;
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
      if (image.rgba[i] != 255) ++holes;
    }
    EXPECT_EQ(holes, 0) << r.resource << " lets the camera colour show through";
  }
  EXPECT_GT(backgrounds, 0) << "no background rows found";
}

TEST_F(ArtPictures, MenuStripTopIsTheMenuColour) {
  // A screen taller than the strip shows the camera's colour above it; the two
  // must meet without a seam.
  const Image& strip = Picture("gamescenes/mainscene/images/bg");
  ASSERT_FALSE(strip.Empty());
  const Rgba8 menu = Rgba8::From(Color{0.48f, 0.87f, 1.0f, 1.0f});
  for (int x = 0; x < strip.width; x += 7) {
    Rgba8 p = strip.Pixel(x, 0);
    ASSERT_LE(std::abs(p.r - menu.r) + std::abs(p.g - menu.g) + std::abs(p.b - menu.b), 3) << "x = " << x;
  }
}

TEST_F(ArtPictures, GarlandTilesWithoutASeam) {
  // The last column runs on into the first one of the next copy, so the two
  // must be nearly the same; shapes cut off at one end would differ a lot.
  const Image& g = Picture("gamescenes/mainscene/images/seasonal/garland");
  ASSERT_FALSE(g.Empty());
  long total = 0;
  for (int y = 0; y < g.height; ++y) {
    Rgba8 a = g.Pixel(0, y), b = g.Pixel(g.width - 1, y);
    total += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
  }
  EXPECT_LE(total / (g.height * 4.0), 6.0);
}

// Pictures built from one drawing with different choices; a choice that did not
// take would leave the two identical.
TEST_F(ArtPictures, VariantsDifferFromTheirSiblings) {
  const std::pair<const char*, const char*> pairs[] = {
      {"gamescenes/games/bread/images/player_idle", "gamescenes/games/bread/images/player_idle_blink"},
      {"_common/images/ui/btn_home", "_common/images/ui/btn_home_pressed"},
      {"_common/images/ui/btn_home", "_common/images/ui/btn_next"},
      {"_common/images/policy/check_off", "_common/images/policy/check_on"},
      {"_common/images/policy/btn_confirm", "_common/images/policy/btn_confirm_disabled"},
      {"_common/images/fx/fx_01_01", "_common/images/fx/fx_01_02"},
      {"gamescenes/games/bubbletap/images/still_whale_big", "gamescenes/games/bubbletap/images/still_whale_big_tap1"},
      {"gamescenes/games/bubbletap/images/still_whale_big_tap1", "gamescenes/games/bubbletap/images/still_whale_big_tap2"},
      {"gamescenes/games/bubbletap/images/ch_whale", "gamescenes/games/bubbletap/images/ch_crab"},
      {"gamescenes/games/cardflip/images/card_back_01", "gamescenes/games/cardflip/images/card_back_02"},
      {"gamescenes/mainscene/images/res-ko/title", "gamescenes/mainscene/images/res-ja/title"},
  };
  for (const auto& [a, b] : pairs) {
    const Image& first = Picture(a);
    const Image& second = Picture(b);
    if (first.Empty() || second.Empty()) continue;
    EXPECT_NE(first.rgba, second.rgba) << a << " and " << b << " came out the same";
  }
}

}  // namespace
}  // namespace engine
