// The SDL backend on SDL's own headless drivers: "dummy" plays in real time
// and throws the sound away, "disk" writes the mixed output to a file.
#include "engine/audio/sdl/sdl_mixer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "audio_test_util.h"
#include "engine/core/log.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

/// Calls Advance like the engine's frames do until `done` holds or a
/// generous limit passes; true when it held.
template <class F>
bool AdvanceUntil(AudioMixer& mixer, F done, std::chrono::milliseconds limit = 5s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    mixer.Advance(0.005);
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

class SdlMixerDummy : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    mixer = SdlMixer::Create({}, &error);
    ASSERT_TRUE(mixer) << error;
  }
  testing::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  std::unique_ptr<SdlMixer> mixer;
};

TEST_F(SdlMixerDummy, PlaysToTheEndAndStops) {
  EXPECT_EQ(mixer->BackendName(), "sdl");
  EXPECT_EQ(mixer->Driver(), "dummy");
  VoiceId v = mixer->CreateVoice();
  mixer->SetClip(v, testing::ToneClip(0.2));
  ASSERT_TRUE(mixer->Play(v));
  EXPECT_TRUE(mixer->IsPlaying(v));
  double latest = 0;
  EXPECT_TRUE(AdvanceUntil(*mixer, [&] {
    if (mixer->IsPlaying(v)) latest = mixer->Time(v);
    return !mixer->IsPlaying(v);
  }));
  EXPECT_GT(latest, 0.0);
  EXPECT_LE(latest, 0.2);
  EXPECT_EQ(mixer->Time(v), 0.0);
}

TEST_F(SdlMixerDummy, PauseHoldsAndLoopKeepsGoing) {
  VoiceId v = mixer->CreateVoice();
  mixer->SetClip(v, testing::ToneClip(0.1));
  mixer->SetLoop(v, true);
  ASSERT_TRUE(mixer->Play(v));
  // Several times the clip's length: a loop that did not wrap would have ended.
  std::this_thread::sleep_for(350ms);
  mixer->Advance(0.35);
  EXPECT_TRUE(mixer->IsPlaying(v));
  EXPECT_LT(mixer->Time(v), 0.1);

  mixer->Pause(v);
  const double held = mixer->Time(v);
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(mixer->IsPaused(v));
  EXPECT_EQ(mixer->Time(v), held);
  mixer->UnPause(v);
  EXPECT_TRUE(AdvanceUntil(*mixer, [&] { return mixer->Time(v) != held; }));
  mixer->Stop(v);
  EXPECT_FALSE(mixer->IsPlaying(v));
}

TEST_F(SdlMixerDummy, SeekingStartsWhereAsked) {
  VoiceId v = mixer->CreateVoice();
  mixer->SetClip(v, testing::ToneClip(2.0));
  mixer->SetTime(v, 1.5);
  ASSERT_TRUE(mixer->Play(v));
  EXPECT_GE(mixer->Time(v), 1.5);
  // A looping voice sought near its end must carry on past the loop point.
  mixer->SetLoop(v, true);
  mixer->SetTime(v, 1.98);
  EXPECT_TRUE(AdvanceUntil(*mixer, [&] { return mixer->Time(v) < 1.0; }));
  EXPECT_TRUE(mixer->IsPlaying(v));
}

TEST_F(SdlMixerDummy, ChannelsGrowWithTheVoices) {
  const int before = mixer->ChannelCount();
  for (int i = 0; i < before + 5; ++i) mixer->CreateVoice();
  EXPECT_GE(mixer->ChannelCount(), before + 5);
}

TEST_F(SdlMixerDummy, OnlyOneMixerAtATime) {
  std::string error;
  EXPECT_EQ(SdlMixer::Create({}, &error), nullptr);
  EXPECT_FALSE(error.empty());
  mixer.reset();
  EXPECT_NE(SdlMixer::Create({}, &error), nullptr);
}

TEST(SdlMixerOpen, MissingDeviceFallsBackToTheNullMixerWithALogLine) {
  testing::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  std::string error;
  EXPECT_EQ(SdlMixer::Create({}, &error), nullptr);
  EXPECT_FALSE(error.empty());

  LogCapture log;
  auto mixer = CreateAudioMixer(AudioBackend::Sdl);
  ASSERT_TRUE(mixer);
  EXPECT_EQ(mixer->BackendName(), "null");
  EXPECT_TRUE(log.Contains("null mixer"));
  // The failed attempt leaves nothing open behind it.
  testing::ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
  EXPECT_NE(SdlMixer::Create({}, &error), nullptr) << error;
}

struct Capture {
  double rms = 0;
  int peak = 0;
  double energy = 0;  ///< sum of squares at full scale 1: the same however much silence follows
};

/// Runs the disk driver, plays `clip` (or nothing) at `volume` and measures
/// what SDL wrote: 16-bit stereo at 44100 Hz. With TIDELET_KEEP_AUDIO_CAPTURE
/// naming a folder, the raw capture is kept there as `keepAs` for sox.
Capture CaptureToDisk(std::shared_ptr<AudioClip> clip, float volume, const char* keepAs, bool masterMute = false) {
  testing::TempDir dir;
  const auto file = dir.path() / "out.raw";
  testing::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  testing::ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
  testing::ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
  std::string error;
  auto mixer = SdlMixer::Create({}, &error);
  EXPECT_TRUE(mixer) << error;
  if (!mixer) return {};
  if (clip) {
    VoiceId v = mixer->CreateVoice();
    mixer->SetClip(v, clip);
    mixer->SetVolume(v, volume);
    mixer->Play(v);
    mixer->SetMasterMute(masterMute);
    EXPECT_TRUE(AdvanceUntil(*mixer, [&] { return !mixer->IsPlaying(v); }));
  } else {
    std::this_thread::sleep_for(50ms);
  }
  mixer.reset();
  if (const char* keep = std::getenv("TIDELET_KEEP_AUDIO_CAPTURE")) {
    std::error_code ec;
    std::filesystem::copy_file(file, std::filesystem::path(keep) / keepAs,
                               std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << ec.message();
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GT(bytes.size(), 0u);
  Capture c;
  double sum = 0;
  size_t count = bytes.size() / 2;
  for (size_t i = 0; i < count; ++i) {
    int16_t s;
    std::memcpy(&s, bytes.data() + 2 * i, 2);
    sum += static_cast<double>(s) * s;
    c.peak = std::max(c.peak, std::abs(static_cast<int>(s)));
  }
  c.rms = count ? std::sqrt(sum / count) / 32768.0 : 0.0;
  c.energy = sum / (32768.0 * 32768.0);
  return c;
}

TEST(SdlMixerDisk, PlayedSoundReachesTheOutputWithHeadroom) {
  const Capture silence = CaptureToDisk(nullptr, 1.0f, "silence.raw");
  EXPECT_EQ(silence.peak, 0);

  // Full volume is scaled by 0.8: a half-scale tone peaks near 0.4.
  const Capture tone = CaptureToDisk(testing::ToneClip(0.3, 0.5), 1.0f, "tone.raw");
  EXPECT_GT(tone.rms, 0.001);
  EXPECT_NEAR(tone.peak / 32768.0, 0.4, 0.02);

  const Capture quiet = CaptureToDisk(testing::ToneClip(0.3, 0.5), 0.5f, "tone_half.raw");
  EXPECT_NEAR(quiet.peak / 32768.0, 0.2, 0.02);

  // The master mute silences a voice that is already playing.
  const Capture muted = CaptureToDisk(testing::ToneClip(0.3, 0.5), 1.0f, "tone_muted.raw", true);
  EXPECT_EQ(muted.peak, 0);
}

// Streamed music sounds as loud as the same music decoded whole, and ends at its end.
TEST(SdlMixerDisk, StreamedMusicReachesTheOutputLikeDecodedMusic) {
  const std::string file = std::string(TIDELET_AUDIO_FIXTURES) + "/tone_mono_44k.ogg";
  std::string error;
  auto whole = AudioClip::Load(file, &error);
  auto streamed = AudioClip::LoadForPlay(file, &error, 0);
  ASSERT_TRUE(whole && streamed && streamed->streamed()) << error;
  const Capture a = CaptureToDisk(whole, 0.5f, "decoded.raw");
  const Capture b = CaptureToDisk(streamed, 0.5f, "streamed.raw");
  EXPECT_GT(b.rms, 0.001);
  EXPECT_NEAR(b.peak, a.peak, 2);
  EXPECT_NEAR(b.energy, a.energy, a.energy * 0.01) << "the whole tune, once";
}

TEST_F(SdlMixerDummy, AStreamedLoopKeepsGoingAndStopsWhenAsked) {
  std::string error;
  auto clip = AudioClip::LoadForPlay(std::string(TIDELET_AUDIO_FIXTURES) + "/tone_mono_44k.ogg", &error, 0);
  ASSERT_TRUE(clip && clip->streamed()) << error;
  VoiceId v = mixer->CreateVoice();
  mixer->SetClip(v, clip);
  mixer->SetLoop(v, true);
  ASSERT_TRUE(mixer->Play(v));
  // Past the clip's own length it still plays, at a position inside the clip.
  const auto past = std::chrono::duration<double>(clip->length() * 1.5);
  const auto until = std::chrono::steady_clock::now() + past;
  while (std::chrono::steady_clock::now() < until) {
    mixer->Advance(0.005);
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(mixer->IsPlaying(v));
  EXPECT_LE(mixer->Time(v), clip->length());
  mixer->Stop(v);
  EXPECT_FALSE(mixer->IsPlaying(v));
  EXPECT_EQ(mixer->Time(v), 0.0);
}

}  // namespace
}  // namespace engine
