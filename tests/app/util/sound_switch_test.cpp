/*
 * Switches sound off and on against an installed audio system, checking that the mixer's master
 * mute follows and that the off choice can be restored from player preferences.
 */
#include "app/util/sound_switch.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/data/player_prefs.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

class SoundSwitchTest : public engine::testing::EngineTest {
 protected:
  // Runs before each test body, which needs AudioSystem::Current() to be non-null.
  void SetUp() override { engine::AudioSystem::Install(engine(), true); }
};

TEST_F(SoundSwitchTest, OffSilencesTheMixerAndIsRememberedAcrossRuns) {
  engine::AudioSystem* audio = engine::AudioSystem::Current();
  ASSERT_NE(audio, nullptr);
  EXPECT_FALSE(SoundSwitch::IsSoundOff());
  SoundSwitch::SetSoundOff(true);
  EXPECT_TRUE(audio->mixer().MasterMute());
  EXPECT_EQ(engine::PlayerPrefs::GetInt(SoundSwitch::kKey), 1);

  // The next run starts with the mixer open and applies the stored choice.
  audio->mixer().SetMasterMute(false);
  // The stored value is still 1 while the mixer is open, so a mute seen next must come from the
  // preference.
  SoundSwitch::Apply();
  EXPECT_TRUE(audio->mixer().MasterMute());

  SoundSwitch::SetSoundOff(false);
  EXPECT_FALSE(audio->mixer().MasterMute());
  // Both messages are looked for at the end, so their order is not checked.
  EXPECT_TRUE(log().Contains("sound switched off"));
  EXPECT_TRUE(log().Contains("sound switched on"));
}

}  // namespace
}  // namespace Quorbel::Util
