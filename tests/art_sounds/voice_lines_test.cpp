// The spoken lines as built from art/voices/lines.json: every line each
// activity says (its tidelet_activity(... VOICES ...)) in every language, of a word's length, equally loud across the
// languages, softly edged, and really spoken in each language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/util/mix_levels.h"
#include "tests/art_sounds/art_sounds_util.h"

namespace art_sounds {
namespace {

struct VoiceList {
  std::vector<std::string> languages;
  std::string plainLanguage;
  std::map<std::string, std::vector<std::string>> contents;  // content -> lines in list order
  double loudness = 0;
  double peak = 0;
};

const VoiceList& Voices() {
  static const VoiceList list = [] {
    VoiceList v;
    std::ifstream in(TIDELET_VOICE_LINES);
    const auto doc = nlohmann::ordered_json::parse(in);
    for (const auto& [code, _] : doc.at("languages").items()) v.languages.push_back(code);
    v.plainLanguage = doc.at("plainLanguage").get<std::string>();
    for (const auto& [content, activity] : Activities().items())
      if (!activity.at("voices").empty()) v.contents[content] = activity.at("voices").get<std::vector<std::string>>();
    v.loudness = doc.at("speaker").at("loudness").get<double>();
    v.peak = doc.at("speaker").at("peak").get<double>();
    return v;
  }();
  return list;
}

std::string Folder(const std::string& content) { return "gamescenes/games/" + content + "/sounds/"; }

TEST(VoiceLines, TheListCoversEveryContentLanguage) {
  std::vector<std::string> languages = Voices().languages;
  std::ranges::sort(languages);
  EXPECT_EQ(languages, (std::vector<std::string>{"en", "es", "ja", "ko", "pt", "ru", "zh"}));
  EXPECT_EQ(Voices().plainLanguage, "en");
}

TEST(VoiceLines, EveryLineIsAWordLongEquallyLoudAndSoftlyEdged) {
  for (const auto& [content, lines] : Voices().contents) {
    for (const std::string& line : lines) {
      for (const std::string& code : Voices().languages) {
        const std::string resource = Folder(content) + "res-" + code + "/" + line;
        SCOPED_TRACE(resource);
        auto clip = Built(resource);
        ASSERT_TRUE(clip);
        EXPECT_GE(clip->length(), 0.3);
        EXPECT_LE(clip->length(), 1.5);
        EXPECT_LE(PeakDb(*clip), Voices().peak + 0.1);
        // At the target unless the peak ceiling held it back a little.
        EXPECT_NEAR(GatedLoudnessDb(*clip), Voices().loudness, 1.0);
        ExpectSoftEdges(*clip, Lossy(resource) ? 66 : 33);
      }
    }
  }
}

TEST(VoiceLines, ThePlainClipIsTheEnglishOne) {
  for (const auto& [content, lines] : Voices().contents) {
    for (const std::string& line : lines) {
      SCOPED_TRACE(content + "/" + line);
      auto plain = Built(Folder(content) + line);
      auto english = Built(Folder(content) + "res-" + Voices().plainLanguage + "/" + line);
      ASSERT_TRUE(plain && english);
      EXPECT_TRUE(std::ranges::equal(plain->pcm(), english->pcm()));
    }
  }
}

// A language whose voice were missing or wrongly named would come out as the
// same sound as another; each language says each word its own way.
TEST(VoiceLines, NoTwoLanguagesSoundTheSame) {
  for (const auto& [content, lines] : Voices().contents) {
    for (const std::string& line : lines) {
      std::vector<std::shared_ptr<engine::AudioClip>> clips;
      for (const std::string& code : Voices().languages) clips.push_back(Built(Folder(content) + "res-" + code + "/" + line));
      for (size_t a = 0; a < clips.size(); ++a) {
        for (size_t b = a + 1; b < clips.size(); ++b) {
          ASSERT_TRUE(clips[a] && clips[b]);
          EXPECT_FALSE(std::ranges::equal(clips[a]->pcm(), clips[b]->pcm()))
              << content << "/" << line << ": " << Voices().languages[a] << " and " << Voices().languages[b];
        }
      }
    }
  }
}

TEST(VoiceLines, TheMusicIsQuieterThanTheVoices) {
  for (const auto& [content, lines] : Voices().contents) {
    SCOPED_TRACE(content);
    auto music = Built(Folder(content) + "bgm");
    ASSERT_TRUE(music);
    EXPECT_LE(GatedLoudnessDb(*music), Voices().loudness - 3);
  }
}

// The mix as the sound manager plays it: music at MixLevels::kMusic, voices
// and effects at 1, each through the SDL mixer's master scale and its
// 128-step channel volume. A mixer channel only scales, so each sound's
// loudness in the mixed output is its clip's loudness at that gain.
double MixerGain(float volume) {
  constexpr float kMasterScale = 0.8f;  // SdlMixerOptions::masterScale
  return std::lround(std::clamp(volume * kMasterScale, 0.0f, 1.0f) * 128) / 128.0;
}

TEST(VoiceLines, MusicSitsUnderTheVoicesAndEffectsInTheMix) {
  using Quorbel::Util::MixLevels;
  // The K-weighted measure agrees with the usual meters on a built loop.
  auto reference = Built("gamescenes/games/cardflip/sounds/bgm");
  ASSERT_TRUE(reference);
  EXPECT_NEAR(LoudnessLufs(*reference), -20.4, 0.3);

  const std::string assets = TIDELET_BUILD_ASSETS_DIR;
  for (const auto& [content, lines] : Voices().contents) {
    SCOPED_TRACE(content);
    auto music = Built(Folder(content) + "bgm");
    ASSERT_TRUE(music);
    const double musicLufs = LoudnessLufs(*music, MixerGain(MixLevels::kMusic));
    double quietestVoice = 0;
    for (const std::string& code : Voices().languages)
      for (const std::string& line : lines)
        if (auto clip = Built(Folder(content) + "res-" + code + "/" + line))
          quietestVoice = std::min(quietestVoice, LoudnessLufs(*clip, MixerGain(1)));
    double quietestEffect = 0;
    std::string quietestName;
    for (const auto& entry : std::filesystem::directory_iterator(assets + "/" + Folder(content))) {
      const std::string name = entry.path().stem().string();
      if (entry.path().extension() != ".wav" || name == "bgm" || std::ranges::count(lines, name)) continue;
      auto clip = Built(Folder(content) + name);
      ASSERT_TRUE(clip);
      const double lufs = LoudnessLufs(*clip, MixerGain(1));
      if (lufs < quietestEffect) {
        quietestEffect = lufs;
        quietestName = name;
      }
    }
    ASSERT_FALSE(quietestName.empty());
    EXPECT_LE(musicLufs, quietestVoice - MixLevels::kMusicUnderVoicesLU)
        << "music " << musicLufs << " LUFS, quietest voice " << quietestVoice;
    EXPECT_LE(musicLufs, quietestEffect - MixLevels::kMusicUnderEffectsLU)
        << "music " << musicLufs << " LUFS, quietest effect " << quietestName << " " << quietestEffect;
  }
}

}  // namespace
}  // namespace art_sounds
