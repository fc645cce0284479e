/*
 * Tests the AudioSource component through a running engine whose clock moves only when a test
 * steps frames, so playing times come out exact without waiting. The fixture installs the audio
 * system before it creates the source, and the tests then drive the source and step frames to see
 * when sounds end, hold or give back their voice.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/scene/audio_source.h"
#include "engine/core/game_object.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {

// Every sample has the same value, as only the length matters. The cast happens before multiplying
// by the channels, so the data always holds whole frames.
std::shared_ptr<AudioClip> Tone(double seconds) {
  std::vector<int16_t> pcm(static_cast<size_t>(seconds * AudioClip::kFrequency) * AudioClip::kChannels, 1000);
  return AudioClip::FromPcm("tone", std::move(pcm));
}

class AudioSourceTest : public testing::EngineTest {
 protected:
  AudioSource* source = nullptr;
  void SetUp() override {
    AudioSystem::Install(engine(), true);
    source = GameObject::Create("speaker")->AddComponent<AudioSource>();
  }
};

TEST_F(AudioSourceTest, APlayedClipLastsItsLengthOnTheVirtualClock) {
  source->SetClip(Tone(0.5));
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  // Half a second is 30 frames at 60 per second: the clip still plays after 29 and ends on the
  // 30th.
  StepFrames(29);
  EXPECT_TRUE(source->isPlaying());
  StepFrames(1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(log().Count("tone"), 1) << "a sound is logged once, as \"sound played: tone\"";
  EXPECT_TRUE(log().Contains("sound played: tone"));
}

TEST_F(AudioSourceTest, LoopPauseAndDisable) {
  source->SetClip(Tone(0.25));
  source->SetLoop(true);
  source->Play();
  // Sixty frames are one second, four times the clip's length.
  StepFrames(60);
  EXPECT_TRUE(source->isPlaying()) << "a loop keeps going";
  source->Pause();
  float at = source->time();
  StepFrames(10);
  EXPECT_FLOAT_EQ(source->time(), at);
  source->UnPause();
  StepFrames(1);
  EXPECT_GT(source->time(), at);
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying()) << "disabling stops it";
}

TEST_F(AudioSourceTest, NoClipPlaysNothingAndADestroyedSourceFreesItsVoice) {
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  source->SetClip(Tone(1));
  source->Play();
  // Counted before the destroy and compared afterwards, so voices held by anything else do not
  // matter.
  size_t voices = AudioSystem::Current()->mixer().VoiceCount();
  Destroy(source->gameObject());
  // The voice count is read after one more frame, which gives the destruction time to take effect.
  StepFrames(1);
  EXPECT_EQ(AudioSystem::Current()->mixer().VoiceCount(), voices - 1);
}

}  // namespace
}  // namespace engine
