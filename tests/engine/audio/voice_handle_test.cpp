// Handle rules that every backend shares, run against each of them.
#include <gtest/gtest.h>

#include <functional>

#include "audio_test_util.h"
#include "engine/audio/null/null_mixer.h"
#include "engine/audio/sdl/sdl_mixer.h"

namespace engine {
namespace {

// Holds a factory rather than a mixer, so that each test opens a fresh one of its own; the name
// becomes the test's suffix.
struct Backend {
  const char* name;
  std::function<std::unique_ptr<AudioMixer>()> make;
};

class VoiceHandleTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    mixer = GetParam().make();
    ASSERT_TRUE(mixer) << "backend did not open";
  }

  // Declared before the mixer, so the dummy driver is chosen before SetUp opens SDL, and the mixer
  // is destroyed first because members go in reverse order.
  testing::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  std::unique_ptr<AudioMixer> mixer;
};

TEST_P(VoiceHandleTest, ReleasedHandleIsRefusedAfterItsSlotIsReused) {
  VoiceId old = mixer->CreateVoice();
  mixer->SetClip(old, testing::ToneClip(2.0));
  ASSERT_TRUE(mixer->Play(old));
  mixer->ReleaseVoice(old);
  EXPECT_FALSE(mixer->IsVoice(old));

  VoiceId fresh = mixer->CreateVoice();
  // The slot number is the same again, so only the generation can tell the two handles apart.
  EXPECT_EQ(fresh.slot, old.slot);
  EXPECT_NE(fresh, old);
  mixer->SetClip(fresh, testing::ToneClip(2.0));
  mixer->SetVolume(fresh, 0.5f);
  ASSERT_TRUE(mixer->Play(fresh));

  // Nothing done through the stale handle reaches the new voice.
  mixer->Stop(old);
  // These calls ask for values that differ from the new voice's state (volume 0.1 against 0.5,
  // loop and mute on against off, no clip against a clip), so a call that got through would show
  // in the checks below.
  mixer->Pause(old);
  mixer->SetVolume(old, 0.1f);
  mixer->SetLoop(old, true);
  mixer->SetMute(old, true);
  mixer->SetClip(old, nullptr);
  // A second release through the old handle must not free the slot under its new owner; the voice
  // count of 1 below confirms it.
  mixer->ReleaseVoice(old);
  EXPECT_FALSE(mixer->Play(old));
  EXPECT_FALSE(mixer->IsPlaying(old));
  EXPECT_EQ(mixer->Clip(old), nullptr);
  EXPECT_EQ(mixer->Time(old), 0.0);

  EXPECT_TRUE(mixer->IsVoice(fresh));
  EXPECT_TRUE(mixer->IsPlaying(fresh));
  EXPECT_FALSE(mixer->IsPaused(fresh));
  EXPECT_EQ(mixer->Volume(fresh), 0.5f);
  EXPECT_FALSE(mixer->Loop(fresh));
  EXPECT_FALSE(mixer->Mute(fresh));
  EXPECT_NE(mixer->Clip(fresh), nullptr);
  EXPECT_EQ(mixer->VoiceCount(), 1u);
}

TEST_P(VoiceHandleTest, DefaultAndForeignHandlesNameNoVoice) {
  EXPECT_FALSE(mixer->IsVoice(VoiceId{}));
  EXPECT_FALSE(mixer->Play(VoiceId{}));
  EXPECT_FALSE(mixer->IsVoice(VoiceId{57, 1}));  // slot never made
  VoiceId v = mixer->CreateVoice();
  // The slot exists but this generation was never handed out, so a range check on the slot alone
  // would not be enough.
  EXPECT_FALSE(mixer->IsVoice(VoiceId{v.slot, v.generation + 1}));
}

TEST_P(VoiceHandleTest, ManyVoicesGetTheirOwnSlots) {
  std::vector<VoiceId> voices;
  // All forty voices share this one clip. It lasts a second, and the SDL dummy driver plays in
  // real time, so the loops below have to finish within that second.
  auto clip = testing::ToneClip(1.0, 0.05);
  for (int i = 0; i < 40; ++i) {
    voices.push_back(mixer->CreateVoice());
    mixer->SetClip(voices.back(), clip);
    ASSERT_TRUE(mixer->Play(voices.back())) << i;
  }
  for (const VoiceId& v : voices) EXPECT_TRUE(mixer->IsPlaying(v));
  EXPECT_EQ(mixer->VoiceCount(), 40u);
}

TEST_P(VoiceHandleTest, ShutdownEndsEveryVoice) {
  VoiceId v = mixer->CreateVoice();
  mixer->SetClip(v, testing::ToneClip(1.0));
  mixer->Play(v);
  mixer->Shutdown();
  EXPECT_TRUE(mixer->IsShutDown());
  EXPECT_FALSE(mixer->IsVoice(v));
  EXPECT_FALSE(mixer->IsPlaying(v));
  // After shutdown, creating a voice yields a handle that tests false.
  EXPECT_FALSE(mixer->CreateVoice());
  // Advancing and shutting down once more must do nothing harmful; getting through both calls is
  // the check.
  mixer->Advance(1.0);
  mixer->Shutdown();
}

// The last lambda names each test after its backend, which requires the names to be unique and
// made of characters gtest accepts.
INSTANTIATE_TEST_SUITE_P(
    Backends, VoiceHandleTest,
    ::testing::Values(Backend{"null", [] { return std::unique_ptr<AudioMixer>(new NullMixer()); }},
                      Backend{"sdl", [] {
                                std::string error;
                                std::unique_ptr<AudioMixer> m = SdlMixer::Create({}, &error);
                                // Null when SDL did not open; SetUp's assertion then ends the test
                                // before the mixer is used.
                                return m;
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
