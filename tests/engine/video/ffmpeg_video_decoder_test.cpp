#include "engine/video/ffmpeg/ffmpeg_video_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

TEST(FfmpegVideoDecoder, OpensAClipAndReportsItsSizeLengthAndSound) {
  FfmpegVideoDecoder decoder;
  std::string error;
  ASSERT_TRUE(decoder.Open(TIDELET_VIDEO_TEST_CLIP, &error)) << error;
  const VideoInfo info = decoder.info();
  EXPECT_EQ(info.width, 160);
  EXPECT_EQ(info.height, 90);
  EXPECT_NEAR(info.duration, 1.0, 0.05);
  EXPECT_NEAR(info.frameRate, 30.0, 0.01);
  EXPECT_TRUE(info.hasAudio);

  // 48 kHz mono in the file, 44.1 kHz stereo out, about one second of a tone.
  const std::vector<int16_t> pcm = decoder.DecodeAudio();
  EXPECT_NEAR(pcm.size() / 2 / 44100.0, 1.0, 0.05);
  double power = 0;
  for (size_t i = 0; i < pcm.size(); i += 2) {
    EXPECT_EQ(pcm[i], pcm[i + 1]);  // the mono track on both sides
    power += static_cast<double>(pcm[i]) * pcm[i];
  }
  EXPECT_GT(std::sqrt(power / (pcm.size() / 2)), 1000.0);
}

TEST(FfmpegVideoDecoder, GivesEachPictureOnceAndOnlyWhenItIsDue) {
  FfmpegVideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(TIDELET_VIDEO_TEST_CLIP, nullptr));
  Image picture;
  ASSERT_TRUE(decoder.FrameAt(0, picture));
  EXPECT_EQ(picture.width, 160);
  EXPECT_EQ(picture.height, 90);
  const std::vector<uint8_t> first = picture.rgba;
  EXPECT_FALSE(decoder.FrameAt(0.01, picture));  // the next one is due at 1/30 s
  ASSERT_TRUE(decoder.FrameAt(0.5, picture));     // skips ahead through the ones in between
  EXPECT_NE(picture.rgba, first);                 // the pattern's counter has moved on
  EXPECT_FALSE(decoder.FrameAt(0.5, picture));
  int later = 0;
  for (double t = 0.5; t < 2.0; t += 1 / 60.0) later += decoder.FrameAt(t, picture);
  EXPECT_NEAR(later, 15, 1);  // the rest of the 30 pictures
}

TEST(FfmpegVideoDecoder, AFileThatIsNoVideoIsRefusedWithTheReason) {
  const struct {
    const char* file;
    const char* why;
  } cases[] = {{"/no/such/clip.mp4", "cannot open /no/such/clip.mp4"}, {"/dev/null", "/dev/null"}};
  for (const auto& c : cases) {
    FfmpegVideoDecoder decoder;
    std::string error;
    EXPECT_FALSE(decoder.Open(c.file, &error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    Image picture;
    EXPECT_FALSE(decoder.FrameAt(0, picture));
  }
}

}  // namespace
}  // namespace engine
