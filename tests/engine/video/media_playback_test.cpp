// The desktop media backend on the null decoder (a 4-second clip whose
// colour steps each second): its clock, pause, seek and end, as the player
// screen drives them.
#include "engine/video/desktop/desktop_media_playback.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/video/null/null_video_decoder.h"
#include "engine/video/video_decoder.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {

// The playback is a member, so each test starts with a new one. The picture keeps the last image
// between calls to Advance.
class MediaPlaybackTest : public testing::EngineTest {
 protected:
  // The file must exist although its bytes do not matter, since a missing one fails to open.
  void SetUp() override {
    VideoBackend::SetFactory([] { return std::make_unique<NullVideoDecoder>(4.0); }, "null");
    file = harness.dataDir() / "clip.mp4";
    std::ofstream(file) << "not decoded";
  }
  // The factory is set class-wide, so it is cleared after each test.
  void TearDown() override { VideoBackend::SetFactory(nullptr); }

  /// Opens and waits (stepping) until it can play.
  void Open() {
    playback.Open(file.string());
    // Steps of 0 seconds let the opening go on without moving the clock. A failed assertion here
    // leaves only this helper, not the test that called it.
    for (int i = 0; i < 200 && !playback.canPlay(); ++i) playback.Advance(0, picture);
    ASSERT_TRUE(playback.canPlay()) << playback.error();
  }
  // Compares by the first pixel only; before there is a picture it gives the default colour
  // instead of indexing an empty buffer.
  Rgba8 Shown() const { return picture.Empty() ? Rgba8{} : Rgba8{picture.rgba[0], picture.rgba[1], picture.rgba[2], picture.rgba[3]}; }

  std::filesystem::path file;
  DesktopMediaPlayback playback{MediaBackend::Host{}};
  Image picture;
};

TEST_F(MediaPlaybackTest, TheClockRunsOnlyWhilePlayingAndStopsAtTheEnd) {
  Open();
  EXPECT_DOUBLE_EQ(playback.durationMs(), 4000);
  EXPECT_FLOAT_EQ(playback.bufferingProgress(), 1);
  playback.Advance(1.0, picture);
  EXPECT_DOUBLE_EQ(playback.currentTimeMs(), 0) << "not started";
  playback.Play();
  playback.Advance(1.5, picture);
  EXPECT_DOUBLE_EQ(playback.currentTimeMs(), 1500);
  EXPECT_EQ(Shown(), NullVideoDecoder::ColourOfSecond(1));
  playback.Pause();
  playback.Advance(2.0, picture);
  EXPECT_DOUBLE_EQ(playback.currentTimeMs(), 1500);
  playback.Play();
  // 1.5 s + 3 s would be 4.5 s, so the clock has to stop at the length of 4 s. Seconds count from
  // 0, which makes 3 the last colour.
  playback.Advance(3.0, picture);
  EXPECT_TRUE(playback.isFinished());
  EXPECT_FALSE(playback.isPlaying());
  EXPECT_DOUBLE_EQ(playback.currentTimeMs(), 4000);
  EXPECT_EQ(Shown(), NullVideoDecoder::ColourOfSecond(3)) << "the last picture stays";
}

TEST_F(MediaPlaybackTest, ASeekMovesTheClockAndThePictureBothWays) {
  // The field from is in seconds, as Advance takes it, while to and expectedMs are in
  // milliseconds.
  struct Case {
    double from, to, expectedMs;
    int second;
  };
  // Back, forward, before the start and past the end: -100 is held at 0 and 9000 at 4000.
  for (const Case& c : {Case{3.2, 500, 500, 0}, Case{0.2, 2500, 2500, 2}, Case{1, -100, 0, 0}, Case{1, 9000, 4000, 3}}) {
    SCOPED_TRACE(c.to);
    Open();
    playback.Play();
    playback.Advance(c.from, picture);
    playback.Pause();
    playback.Seek(c.to);
    playback.Advance(0.1, picture);  // paused: the picture of the new moment, the clock still
    EXPECT_DOUBLE_EQ(playback.currentTimeMs(), c.expectedMs);
    EXPECT_EQ(Shown(), NullVideoDecoder::ColourOfSecond(c.second));
  }
}

TEST_F(MediaPlaybackTest, AFileThatCannotOpenSaysWhyAndNeverPlays) {
  playback.Open((harness.dataDir() / "missing.mp4").string());
  for (int i = 0; i < 10; ++i) playback.Advance(0.1, picture);
  EXPECT_FALSE(playback.canPlay());
  EXPECT_FALSE(playback.error().empty());
  playback.Play();
  playback.Advance(1, picture);
  EXPECT_FALSE(playback.isPlaying());
}

}  // namespace
}  // namespace engine
