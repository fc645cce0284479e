/*
 * Simulates a clip by mapping the requested time to a whole second and filling the picture with
 * that second's colour. Open checks only that the file exists.
 */
#include "engine/video/null/null_video_decoder.h"

#include <cmath>
#include <filesystem>

namespace engine {

NullVideoDecoder::NullVideoDecoder(double duration, int width, int height) {
  info_.width = width;
  info_.height = height;
  info_.duration = duration;
  info_.frameRate = 1;
}

bool NullVideoDecoder::Open(const std::string& file, std::string* error) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) return true;
  if (error) *error = "no such file: " + file;
  return false;
}

VideoInfo NullVideoDecoder::info() const { return info_; }

// The remainder is taken before the subtraction: for n = 7, red is 280 % 256 = 24 and green is 200
// - 210 % 200 = 190.
Rgba8 NullVideoDecoder::ColourOfSecond(int n) {
  return {static_cast<uint8_t>(40 * n % 256), static_cast<uint8_t>(200 - 30 * n % 200), 255, 255};
}

bool NullVideoDecoder::FrameAt(double seconds, Image& out) {
  if (seconds < 0) seconds = 0;
  // Times past the end stay on the last second: a length of 4.0 gives 3, 2.5 gives 2, and 0 gives
  // 0.
  const int lastSecond = std::max(0, static_cast<int>(std::ceil(info_.duration)) - 1);
  const int second = std::min(static_cast<int>(seconds), lastSecond);
  // Starting from -1 makes the first call draw; the same or an earlier second changes nothing.
  if (second <= shownSecond_) return false;
  shownSecond_ = second;
  out.Reset(info_.width, info_.height, ColourOfSecond(second));
  return true;
}

}  // namespace engine
