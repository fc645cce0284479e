// The activities' sound lists against what the activities ask of them and
// against the built sounds: as many effects as the activity numbers, every
// clip found where the engine looks, and each voice line named so that the
// content-language lookup finds it in every language.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/data/resources.h"
#include "tests/art_sounds/art_sounds_util.h"

namespace art_sounds {
namespace {

struct ListCase {
  const char* content;
  const char* list;      // resource path of the list, without ".json"
  size_t clips;          // effects the activity plays by number
  size_t voices;         // voice lines it plays by number
  bool randomPops;       // whether it draws random pops
};

// Bread: the eight catch, step, gauge and ending sounds. Bubble tap: one touch
// sound per taps left (a big bubble takes three taps), one voice per bubble
// template, random pops for the small bubbles. Card flip: five effects and
// one voice per card picture.
const ListCase kLists[] = {
    {"bread", "gamescenes/games/bread/prefabs/bread_soundlist", 8, 0, false},
    {"bubbletap", "gamescenes/games/bubbletap/prefabs/bubble_soundlist", 3, 8, true},
    {"cardflip", "gamescenes/games/cardflip/prefabs/cardflip_soundlist", 5, 9, false},
    // Music tap: one entry per singer of each stage, in number order.
    {"musictap", "gamescenes/games/musictap/prefabs/01_soundlist", 5, 0, false},
    {"musictap", "gamescenes/games/musictap/prefabs/02_soundlist", 5, 0, false},
    {"musictap", "gamescenes/games/musictap/prefabs/03_soundlist", 5, 0, false},
};

nlohmann::json Read(const std::string& file) {
  std::ifstream in(file);
  EXPECT_TRUE(in) << file;
  return nlohmann::json::parse(in, nullptr, false);
}

std::vector<std::string> Strings(const nlohmann::json& doc, const char* key) {
  if (!doc.contains(key)) return {};
  return doc.at(key).get<std::vector<std::string>>();
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

class SoundLists : public ::testing::Test {
 protected:
  // The app's asset folders: the shared ones, each activity's own, the built ones.
  void SetUp() override {
    std::vector<engine::ResourceRoot> roots{TIDELET_SOURCE_ASSETS_DIR};
    for (const auto& [content, activity] : Activities().items()) {
      if (const std::string assets = activity.at("assets"); !assets.empty())
        roots.push_back({assets, "gamescenes/games/" + content});
    }
    roots.push_back(TIDELET_BUILD_ASSETS_DIR);
    engine::Resources::SetRoots(roots);
  }
  void TearDown() override { engine::Resources::Clear(); }
  static bool Found(const std::string& path) { return !engine::Resources::FindFile(path, {".wav", ".ogg"}).empty(); }
};

TEST_F(SoundLists, HoldWhatTheActivityPlaysAndEveryClipIsBuilt) {
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.list);
    const std::string file = engine::Resources::FindFile(c.list, {".json"});
    ASSERT_FALSE(file.empty());
    const auto doc = Read(file);
    ASSERT_TRUE(doc.is_object());
    const auto clips = Strings(doc, "clips");
    const auto voices = Strings(doc, "localizedClips");
    const auto pops = Strings(doc, "randomClips");
    EXPECT_EQ(clips.size(), c.clips);
    EXPECT_EQ(voices.size(), c.voices);
    EXPECT_EQ(!pops.empty(), c.randomPops);
    const std::string folder = std::string("gamescenes/games/") + c.content + "/sounds/";
    for (const auto* group : {&clips, &voices, &pops}) {
      for (const std::string& path : *group) {
        EXPECT_EQ(path.rfind(folder, 0), 0u) << path << " is outside the content's sounds";
        EXPECT_TRUE(Found(path)) << path;
      }
    }
  }
}

// The voice for a number is looked up again as the content's sounds folder +
// "res-<code>/" + the list clip's name; lines.json speaks them in list order.
TEST_F(SoundLists, VoicesFollowTheVoiceListAndExistInEveryLanguage) {
  std::ifstream in(TIDELET_VOICE_LINES);
  const auto lines = nlohmann::json::parse(in);
  for (const ListCase& c : kLists) {
    if (c.voices == 0) continue;
    SCOPED_TRACE(c.list);
    const auto voices = Strings(Read(engine::Resources::FindFile(c.list, {".json"})), "localizedClips");
    const auto spoken = Activities().at(c.content).at("voices").get<std::vector<std::string>>();
    std::vector<std::string> names;
    for (const std::string& path : voices) names.push_back(NameOf(path));
    EXPECT_EQ(names, spoken);
    const std::string folder = std::string("gamescenes/games/") + c.content + "/sounds/";
    for (const std::string& name : names) {
      for (const auto& [code, _] : lines.at("languages").items()) {
        EXPECT_TRUE(Found(folder + "res-" + code + "/" + name)) << name << " in " << code;
      }
    }
  }
}

}  // namespace
}  // namespace art_sounds
