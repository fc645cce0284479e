/*
 * Drives NullMixer by simulated time alone: a voice gets a clip, is started, and plays on only as
 * the test calls Advance. IsPlaying and Time then show whether it ended, looped, paused or jumped
 * where it should. A 0.5 s clip lasts 30 steps of 1/60 s, so many checks sit on steps 29 and 30 to
 * catch an end that comes one step early or late.
 */
#include "engine/audio/null/null_mixer.h"

#include <gtest/gtest.h>

#include "audio_test_util.h"

namespace engine {
namespace {

// 735 samples at 44100 Hz, so 30 steps are exactly the 22050 samples of a half-second clip.
constexpr double kFrame = 1.0 / 60.0;

class NullMixerTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) mixer.Advance(kFrame);
  }
  VoiceId Voice(double seconds, bool loop = false) {
    VoiceId v = mixer.CreateVoice();
    mixer.SetClip(v, testing::ToneClip(seconds));
    mixer.SetLoop(v, loop);
    return v;
  }

  NullMixer mixer;
};

TEST_F(NullMixerTest, HalfSecondClipEndsOnTheThirtiethFrame) {
  VoiceId v = Voice(0.5);
  ASSERT_TRUE(mixer.Play(v));
  Frames(29);
  EXPECT_TRUE(mixer.IsPlaying(v));
  EXPECT_NEAR(mixer.Time(v), 29 * kFrame, 1e-9);
  Frames(1);
  EXPECT_FALSE(mixer.IsPlaying(v));
  EXPECT_EQ(mixer.Time(v), 0.0);
}

TEST_F(NullMixerTest, StepsFromARunningClockStillEndOnTheThirtiethFrame) {
  // Frame times taken as differences of a clock's readings fall a hair short
  // of 1/60 s; started at some frames, 30 of them would then miss a sample.
  for (int startFrame : {14, 28, 35, 60000}) {
    SCOPED_TRACE(startFrame);
    VoiceId v = Voice(0.5);
    mixer.Play(v);
    for (int n = startFrame + 1; n <= startFrame + 30; ++n) {
      EXPECT_TRUE(mixer.IsPlaying(v)) << n;
      mixer.Advance(n / 60.0 - (n - 1) / 60.0);
    }
    EXPECT_FALSE(mixer.IsPlaying(v));
    mixer.ReleaseVoice(v);
  }
}

TEST_F(NullMixerTest, UnevenStepsAddUpExactly) {
  VoiceId v = Voice(1.0);
  mixer.Play(v);
  // 0.9 + 0.0999 s leaves 4.41 of the 44100 samples to play, and the last step covers just that.
  // Rounding each step down to whole samples would reach 39690 + 4405 + 4 = 44099 and miss the
  // end, so fractions have to carry over.
  for (int i = 0; i < 9; ++i) mixer.Advance(0.1);
  mixer.Advance(0.0999);
  EXPECT_TRUE(mixer.IsPlaying(v));
  mixer.Advance(0.0001);
  EXPECT_FALSE(mixer.IsPlaying(v));
}

TEST_F(NullMixerTest, LoopWrapsAndPlaysOn) {
  VoiceId v = Voice(0.5, true);
  mixer.Play(v);
  Frames(40);
  EXPECT_TRUE(mixer.IsPlaying(v));
  EXPECT_NEAR(mixer.Time(v), 10 * kFrame, 1e-9);
  // 60 steps are two full passes; the position must read 0 and not 0.5, the clip's length.
  Frames(20);
  EXPECT_NEAR(mixer.Time(v), 0.0, 1e-9);
  EXPECT_TRUE(mixer.IsPlaying(v));
}

TEST_F(NullMixerTest, PauseHoldsThePosition) {
  VoiceId v = Voice(0.5);
  mixer.Play(v);
  Frames(10);
  mixer.Pause(v);
  Frames(100);
  EXPECT_FALSE(mixer.IsPlaying(v));
  EXPECT_TRUE(mixer.IsPaused(v));
  EXPECT_NEAR(mixer.Time(v), 10 * kFrame, 1e-9);
  mixer.UnPause(v);
  Frames(19);
  EXPECT_TRUE(mixer.IsPlaying(v));
  Frames(1);
  EXPECT_FALSE(mixer.IsPlaying(v));
}

TEST_F(NullMixerTest, StopAndReplayStartFromTheBeginning) {
  VoiceId v = Voice(0.5);
  mixer.Play(v);
  Frames(10);
  mixer.Stop(v);
  EXPECT_FALSE(mixer.IsPlaying(v));
  EXPECT_EQ(mixer.Time(v), 0.0);
  Frames(10);
  EXPECT_EQ(mixer.Time(v), 0.0);

  mixer.Play(v);
  Frames(6);
  mixer.Play(v);  // again while playing: from the start
  EXPECT_EQ(mixer.Time(v), 0.0);
  Frames(30);
  EXPECT_FALSE(mixer.IsPlaying(v));
}

TEST_F(NullMixerTest, SetTimeMovesThePositionInEveryState) {
  struct Case {
    const char* what;
    bool loop;
    int framesBefore;  // -1: never started
    bool pause;
    double seekTo;
    int framesAfter;
    bool playing;
    double time;
  };
  // Times count from the seek: 0.25 + 6 / 60 = 0.35 s, and for the loop 0.45 + 0.1 - 0.5 = 0.05 s.
  // A one-shot put at or past its end finishes without another step and reads 0.
  const Case cases[] = {
      {"stopped voice starts there", false, -1, false, 0.25, 6, true, 0.35},
      {"playing voice jumps", false, 6, false, 0.4, 5, true, 0.4 + 5 * kFrame},
      {"paused voice stays paused there", false, 6, true, 0.2, 30, false, 0.2},
      {"seek to the end finishes a one-shot", false, 6, false, 0.5, 0, false, 0.0},
      {"past the end is clamped", false, 6, false, 9.0, 0, false, 0.0},
      {"before the start is clamped", false, 6, false, -1.0, 3, true, 3 * kFrame},
      {"looping voice wraps after a seek", true, 6, false, 0.45, 6, true, 0.45 + 6 * kFrame - 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VoiceId v = Voice(0.5, c.loop);
    if (c.framesBefore >= 0) {
      mixer.Play(v);
      Frames(c.framesBefore);
      if (c.pause) mixer.Pause(v);
    }
    mixer.SetTime(v, c.seekTo);
    // Play on a stopped voice starts from the position set before it, whereas Play on a running
    // voice goes back to 0.
    if (c.framesBefore < 0) mixer.Play(v);
    Frames(c.framesAfter);
    EXPECT_EQ(mixer.IsPlaying(v), c.playing);
    EXPECT_NEAR(mixer.Time(v), c.time, 1e-4);
    mixer.ReleaseVoice(v);
  }
}

TEST_F(NullMixerTest, SwitchingLoopWhilePlayingKeepsThePosition) {
  VoiceId v = Voice(0.5, true);
  mixer.Play(v);
  Frames(45);  // 0.25 s into the second pass
  mixer.SetLoop(v, false);
  EXPECT_NEAR(mixer.Time(v), 0.25, 1e-9);
  // 15 of the 30 steps remain, so the voice ends on the 15th and does not begin another pass.
  Frames(14);
  EXPECT_TRUE(mixer.IsPlaying(v));
  Frames(1);
  EXPECT_FALSE(mixer.IsPlaying(v));
}

TEST_F(NullMixerTest, ClipChangesAndMissingClips) {
  VoiceId v = mixer.CreateVoice();
  EXPECT_FALSE(mixer.Play(v));  // no clip
  EXPECT_FALSE(mixer.IsPlaying(v));
  // A clip without frames counts as nothing to play, the same as no clip.
  mixer.SetClip(v, AudioClip::FromPcm("empty", {}));
  EXPECT_FALSE(mixer.Play(v));

  auto clip = testing::ToneClip(0.5);
  mixer.SetClip(v, clip);
  mixer.Play(v);
  Frames(5);
  mixer.SetClip(v, clip);  // the same clip again changes nothing
  EXPECT_TRUE(mixer.IsPlaying(v));
  mixer.SetClip(v, testing::ToneClip(1.0));
  EXPECT_FALSE(mixer.IsPlaying(v));
  EXPECT_EQ(mixer.Time(v), 0.0);
}

TEST_F(NullMixerTest, MuteAndVolumeDoNotStopAVoice) {
  VoiceId v = Voice(0.5);
  mixer.Play(v);
  mixer.SetMute(v, true);
  mixer.SetVolume(v, 3.0f);
  EXPECT_TRUE(mixer.Mute(v));
  EXPECT_EQ(mixer.Volume(v), 1.0f);
  mixer.SetVolume(v, -1.0f);
  EXPECT_EQ(mixer.Volume(v), 0.0f);
  // Muted and at volume 0, the voice still uses up its time and ends on the usual 30th step.
  Frames(29);
  EXPECT_TRUE(mixer.IsPlaying(v));
  Frames(1);
  EXPECT_FALSE(mixer.IsPlaying(v));
}

}  // namespace
}  // namespace engine
