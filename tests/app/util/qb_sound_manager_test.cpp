#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "app/util/mix_levels.h"
#include "app/util/qb_language_manager.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_sound_manager.h"
#include "app/util/sound_list.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/scene_manager.h"
#include "engine/data/resources.h"
#include "tests/support/engine_harness.h"
#include "tests/support/wav_file.h"

namespace Quorbel::Util {
namespace {
namespace fs = std::filesystem;

using engine::testing::WriteWav;

class SoundManagerTest : public engine::testing::EngineTest {
 protected:
  fs::path assets;
  QBSoundManager* sound = nullptr;
  void SetUp() override {
    assets = harness.dataDir() / "assets";
    engine::RegisterAudioComponents();
    SoundList::RegisterLoader();
    engine::AudioSystem::Install(engine(), true);
    WriteWav(assets / "_common/sounds/button.wav", 0.1);
    for (int i = 0; i < 10; ++i) WriteWav(assets / ("fx/e" + std::to_string(i) + ".wav"), 0.2 + 0.05 * i);
    WriteWav(assets / "music/a.wav", 2.0);
    WriteWav(assets / "music/b.wav", 2.0);
    WriteWav(assets / "long.wav", 3.0);
    Resources();
    sound = QBSoundManager::Instance();
  }
  void Resources() {
    engine::Resources::SetRoots({assets.string()});
  }
  int PlayingSources() {
    int n = 0;
    for (auto* s : sound->gameObject()->GetComponents<engine::AudioSource>())
      if (s->isPlaying()) ++n;
    return n;
  }
};

TEST_F(SoundManagerTest, OverlappingEffectsGrowThePoolAndTheFirstIdleIsReusedFirst) {
  for (int i = 0; i < 10; ++i) sound->PlaySound("fx/e" + std::to_string(i), 1.0f);
  EXPECT_EQ(sound->gameObject()->GetComponents<engine::AudioSource>().size(), 10u);
  EXPECT_EQ(PlayingSources(), 10);
  EXPECT_TRUE(sound->audiosPool().empty()) << "playing sources belong to their routines";
  engine::AudioSource* firstToEnd = sound->gameObject()->GetComponents<engine::AudioSource>()[0];
  AdvanceSeconds(1.0);
  EXPECT_EQ(sound->audiosPool().size(), 10u);
  EXPECT_EQ(sound->audiosPool().front().get(), firstToEnd);
  sound->PlaySound("_common/sounds/button", 0.5f);
  EXPECT_EQ(sound->gameObject()->GetComponents<engine::AudioSource>().size(), 10u) << "no new source";
  EXPECT_TRUE(firstToEnd->isPlaying());
  EXPECT_FLOAT_EQ(firstToEnd->volume(), 0.5f);
}

TEST_F(SoundManagerTest, AMissingPathIsLoggedOnceAndStaysSilent) {
  sound->PlaySound("_common/sounds/nothing", 1.0f);
  sound->PlaySound("_common/sounds/nothing", 1.0f);
  StepFrames(2);
  EXPECT_EQ(log().Count("_common/sounds/nothing 이(가) 존재하지 않습니다."), 1);
  EXPECT_EQ(PlayingSources(), 0);
  EXPECT_EQ(sound->audiosPool().size(), 1u) << "the silent source went back to the pool";
  sound->UnLoadSound("_common/sounds/nothing");
  sound->PlaySound("_common/sounds/nothing", 1.0f);
  EXPECT_EQ(log().Count("이(가) 존재하지 않습니다."), 2) << "unloading forgets the failure";
}

TEST_F(SoundManagerTest, MusicPlaysTogetherUntilStoppedAndStopAllLetsEffectsFinish) {
  sound->PlayBGM("music/a");
  sound->PlayBGM("music/b");
  EXPECT_EQ(sound->GetNameBGM(), "a");
  EXPECT_EQ(PlayingSources(), 2);
  sound->PlaySound("long", 1.0f);
  StepFrames(10);
  sound->StopAllSound();
  EXPECT_EQ(sound->GetNameBGM(), "");
  EXPECT_TRUE(sound->audioBGMPool().empty());
  EXPECT_EQ(PlayingSources(), 1) << "the effect plays on";
  AdvanceSeconds(3.0);
  EXPECT_EQ(PlayingSources(), 0);
  EXPECT_EQ(sound->audiosPool().size(), 1u) << "and returns to the pool at its end";
  sound->PauseBGM();  // no music: nothing happens
  sound->ResumeBGM();
}

TEST_F(SoundManagerTest, MuteReachesMusicAndIdleSourcesOnly) {
  sound->PlaySound("fx/e0", 1.0f);  // 0.2 s: idle when muted
  sound->PlaySound("long", 1.0f);   // 3 s: still playing when muted
  AdvanceSeconds(0.5);
  sound->PlayBGM("music/a");
  ASSERT_EQ(sound->audiosPool().size(), 1u);
  engine::AudioSource* idle = sound->audiosPool().front().get();
  sound->MuteAllSound(true);
  EXPECT_TRUE(sound->audioBGMPool().front()->mute());
  EXPECT_TRUE(idle->mute());
  for (auto* s : sound->gameObject()->GetComponents<engine::AudioSource>()) {
    if (s->isPlaying() && s != sound->audioBGMPool().front().get()) {
      EXPECT_FALSE(s->mute()) << "a playing effect keeps its flag";
    }
  }
  sound->PlaySound("fx/e1", 1.0f);
  EXPECT_TRUE(idle->isPlaying()) << "the idle source is reused";
  EXPECT_TRUE(idle->mute()) << "and keeps the flag";
}

class FadeAtFrameRate : public ::testing::TestWithParam<int> {};

// The fade counts frame durations, so it lasts about a second at any frame rate.
TEST_P(FadeAtFrameRate, TakesAboutOneSecond) {
  const int fps = GetParam();
  engine::testing::EngineHarness h(engine::EngineOptions{true, 1.0 / fps});
  fs::path assets = h.dataDir() / "assets";
  WriteWav(assets / "music/a.wav", 3.0);
  WriteWav(assets / "music/b.wav", 3.0);
  engine::RegisterAudioComponents();
  engine::AudioSystem::Install(h.engine(), true);
  engine::Resources::SetRoots({assets.string()});
  QBSoundManager* sound = QBSoundManager::Instance();
  sound->PlayBGM("music/a");
  engine::RoutineHandle fade = sound->PlayFadeIO("music/b", true);
  int frames = 0;
  while (fade.IsRunning() && frames < 10 * fps) {
    h.StepFrames(1);
    ++frames;
  }
  double seconds = static_cast<double>(frames) / fps;
  EXPECT_NEAR(seconds, 1.0, 2.0 / fps + 1e-6) << fps << " fps";
}

INSTANTIATE_TEST_SUITE_P(Rates, FadeAtFrameRate, ::testing::Values(30, 60, 120));

TEST_F(SoundManagerTest, CrossFadeHandsTheMusicOver) {
  sound->PlayBGM("music/a");
  engine::AudioSource* old = sound->audioBGMPool().front().get();
  engine::Ref<engine::AudioSource> oldRef(old);
  engine::RoutineHandle fade = sound->PlayFadeIO("music/b", true);
  ASSERT_EQ(sound->audioBGMPool().size(), 1u);
  engine::AudioSource* fresh = sound->audioBGMPool().front().get();
  // Music plays at the mix's music level, from the first loop to the faded-in one.
  const float music = MixLevels::kMusic;
  EXPECT_FLOAT_EQ(old->volume(), music);
  StepFrames(30);
  EXPECT_NEAR(old->volume(), 0.5f * music, 0.05f * music);
  EXPECT_NEAR(fresh->volume(), 0.5f * music, 0.05f * music);
  StepFrames(40);
  EXPECT_FALSE(fade.IsRunning());
  EXPECT_FALSE(oldRef) << "the old source is destroyed";
  EXPECT_GT(fresh->volume(), 0.95f * music);
  EXPECT_LE(fresh->volume(), music);
  EXPECT_EQ(sound->GetNameBGM(), "b");
}

TEST_F(SoundManagerTest, TheManagerSurvivesASceneLoad) {
  engine::SceneManager::RegisterScene("Other", [] {});
  engine::SceneManager::LoadScene("Other");
  StepFrames(1);
  EXPECT_EQ(QBSoundManager::Instance(), sound);
}

struct LocalizedCase {
  const char* name;
  std::vector<const char*> files;  // voice files present under the content's sounds folder
  const char* expected;            // the folder the played clip came from
};

class LocalizedSound : public SoundManagerTest, public ::testing::WithParamInterface<LocalizedCase> {};

TEST_P(LocalizedSound, PlaysTheContentLanguageThenEnglishThenPlainThenTheListsOwn) {
  const LocalizedCase& c = GetParam();
  QBListDataManager::activityName = "games";
  QBListDataManager::contentsName = "bubbletap";
  engine::Application::SetSystemLanguageCode("ko");
  const std::string folder = "gamescenes/games/bubbletap/sounds/";
  for (const char* f : c.files) WriteWav(assets / (folder + f + ".wav"), 0.3);
  WriteWav(assets / "lists/own/whale.wav", 0.3);
  std::ofstream(assets / "lists/voices_soundlist.json") << R"({"localizedClips": ["lists/own/whale"]})";
  Resources();
  auto list = engine::Resources::Load<SoundList>("lists/voices_soundlist");
  ASSERT_TRUE(list);
  list->PlayLocalizedSound(0);
  auto sources = sound->gameObject()->GetComponents<engine::AudioSource>();
  ASSERT_EQ(sources.size(), 1u);
  ASSERT_TRUE(sources[0]->clip());
  auto expected = engine::Resources::Load<engine::AudioClip>(c.expected);
  EXPECT_EQ(sources[0]->clip(), expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Fallbacks, LocalizedSound,
    ::testing::Values(LocalizedCase{"korean", {"res-ko/whale", "res-en/whale", "whale"}, "gamescenes/games/bubbletap/sounds/res-ko/whale"},
                      LocalizedCase{"english", {"res-en/whale", "whale"}, "gamescenes/games/bubbletap/sounds/res-en/whale"},
                      LocalizedCase{"plain", {"whale"}, "gamescenes/games/bubbletap/sounds/whale"},
                      LocalizedCase{"own", {}, "lists/own/whale"}));

TEST_F(SoundManagerTest, AnIndexOutsideTheListIsLoggedOnceAndSilent) {
  std::ofstream(assets / "one_soundlist.json") << R"({"clips": ["fx/e0"], "randomClips": ["fx/e1"]})";
  Resources();
  auto list = engine::Resources::Load<SoundList>("one_soundlist");
  ASSERT_TRUE(list);
  list->PlaySound(5);
  list->PlaySound(5);
  list->PlaySound(-1);
  EXPECT_EQ(log().Count("no clip number 5"), 1);
  EXPECT_EQ(PlayingSources(), 0);
  for (int i = 0; i < 3; ++i) list->PlayRendomPopSound();
  auto sources = sound->gameObject()->GetComponents<engine::AudioSource>();
  for (auto* s : sources) EXPECT_EQ(s->clip()->name(), "e1") << "a list of one always plays that clip";
}

}  // namespace
}  // namespace Quorbel::Util
