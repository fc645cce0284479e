// The browser edition reads a clip's length and size from its MP4 header
// before the browser looks at the file; what it reads must agree with FFmpeg.
#include "engine/video/web/mp4_header.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/video/ffmpeg/ffmpeg_video_decoder.h"

namespace engine {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Mp4Header, AgreesWithFfmpegOnTheTestClip) {
  Mp4Header header;
  std::string error;
  ASSERT_TRUE(ReadMp4Header(TIDELET_VIDEO_TEST_CLIP, &header, &error)) << error;
  FfmpegVideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(TIDELET_VIDEO_TEST_CLIP, &error)) << error;
  EXPECT_EQ(header.width, decoder.info().width);
  EXPECT_EQ(header.height, decoder.info().height);
  EXPECT_NEAR(header.duration, decoder.info().duration, 0.05);
  EXPECT_TRUE(header.hasAudio);
}

TEST(Mp4Header, RefusesWhatIsNotAWholeMovie) {
  const std::string clip = ReadAll(TIDELET_VIDEO_TEST_CLIP);
  ASSERT_GT(clip.size(), 1000u);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mp4_header_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {"text", "this is not a video at all, only words", "not a whole MP4 file"},
      {"empty", "", "no movie header"},
      // The test clip keeps its movie box at the end: cut there, a box runs past the end.
      {"cut", clip.substr(0, clip.size() - 200), "not a whole MP4 file"},
      {"head only", clip.substr(0, 32), "no movie header"},
  };
  for (const Case& c : cases) {
    const std::string path = (dir / "clip.mp4").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    Mp4Header header;
    std::string error;
    EXPECT_FALSE(ReadMp4Header(path, &header, &error)) << c.name;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
  }
  Mp4Header header;
  std::string error;
  EXPECT_FALSE(ReadMp4Header((dir / "none.mp4").string(), &header, &error));
  EXPECT_NE(error.find("no such file"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
