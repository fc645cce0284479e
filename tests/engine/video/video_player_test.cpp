/*
 * Takes a video player on a game object through preparing, playing, ending and failing, and checks
 * its state after each step. Two clocks are at work: the engine's virtual time moves the clip
 * along, while wall time only limits how long a test waits for the opening. A test assigns the
 * clip first, then calls Prepare or Play and steps frames until the player is ready or reports an
 * error.
 */
#include "engine/video/video_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/scene/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/render/scene/sprite.h"
#include "engine/video/null/null_video_decoder.h"
#include "engine/video/video_clip.h"
#include "engine/video/video_decoder.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {

class VideoPlayerTest : public testing::EngineTest {
 protected:
  // Audio is installed before the player exists, as the player puts its sound on an AudioSource.
  void SetUp() override {
    AudioSystem::Install(engine(), true);
    player = GameObject::Create("video")->AddComponent<VideoPlayer>();
  }

  // Frames until the player has taken over the prepared clip (the decoder
  // opens on a thread of its own); false after 10 s of wall time.
  bool StepUntilPrepared() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // An error ends the wait too, so a clip that fails to open returns false without using up the
    // 10 s.
    while (!player->isPrepared() && player->error().empty()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      StepFrames(1);
      std::this_thread::yield();
    }
    return player->isPrepared();
  }

  VideoPlayer* player = nullptr;
};

TEST_F(VideoPlayerTest, PlaysTheClipForItsLengthOnTheClockAndEndsOnce) {
  // The factory must be set before Prepare. The clip is 3 s long whatever the file holds.
  VideoBackend::SetFactory([] { return std::make_unique<NullVideoDecoder>(3.0, 32, 18); }, "test");
  const std::filesystem::path file = harness.dataDir() / "clip.mp4";
  std::ofstream(file) << "x";
  player->clip = std::make_shared<VideoClip>(file.string());
  int ends = 0;
  player->loopPointReached = [&](VideoPlayer&) { ++ends; };

  player->Prepare();
  ASSERT_TRUE(StepUntilPrepared());
  EXPECT_FALSE(player->isPlaying());
  EXPECT_DOUBLE_EQ(player->length(), 3.0);
  player->Play();
  EXPECT_TRUE(player->isPlaying());
  ASSERT_NE(player->frame(), nullptr);
  EXPECT_EQ(player->frame()->image().Pixel(0, 0), NullVideoDecoder::ColourOfSecond(0));
  AdvanceSeconds(1.5);
  EXPECT_EQ(player->frame()->image().Pixel(5, 5), NullVideoDecoder::ColourOfSecond(1));
  EXPECT_TRUE(player->isPlaying());
  // 1.5 + 1.4 = 2.9 s is still short of the 3 s; the next 0.2 s goes past the end.
  AdvanceSeconds(1.4);
  EXPECT_TRUE(player->isPlaying());
  AdvanceSeconds(0.2);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(player->isEnded());
  EXPECT_EQ(player->frame()->image().Pixel(5, 5), NullVideoDecoder::ColourOfSecond(2));
  // More time after the end must not report the end again.
  AdvanceSeconds(1);
  EXPECT_EQ(ends, 1);
}

TEST_F(VideoPlayerTest, PlayBeforePreparedStartsOnceReadyAndTheSoundPlaysAlong) {
  Application::SetHeadless(false);  // a window's run prepares on a thread of its own
  player->clip = std::make_shared<VideoClip>(TIDELET_VIDEO_TEST_CLIP);
  // The request is remembered: the player is not playing yet, but starts without a second call
  // once prepared.
  player->Play();
  EXPECT_FALSE(player->isPlaying());
  ASSERT_TRUE(StepUntilPrepared());
  EXPECT_TRUE(player->isPlaying());
  // The test adds no AudioSource itself, so the player must have put it on its own object.
  AudioSource* sound = player->gameObject()->GetComponent<AudioSource>();
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(sound->clip(), nullptr);
  EXPECT_NEAR(sound->clip()->length(), 1.0, 0.05);
  EXPECT_TRUE(sound->isPlaying());
  AdvanceSeconds(1.1);
  EXPECT_TRUE(player->isEnded());
}

TEST_F(VideoPlayerTest, AClipThatCannotBeOpenedNeverPlays) {
  player->clip = std::make_shared<VideoClip>((harness.dataDir() / "missing.mp4").string());
  player->Play();
  // The error may come some frames later, so frames are stepped until it does; the deadline keeps
  // the test from hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (player->error().empty() && std::chrono::steady_clock::now() < deadline) StepFrames(1);
  EXPECT_NE(player->error().find("missing.mp4"), std::string::npos);
  EXPECT_FALSE(player->isPrepared());
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(log().Contains("VideoPlayer: cannot play missing"));
}

}  // namespace
}  // namespace engine
