// What the browser edition must know of an MP4 file before the browser has
// looked at it: the intro's player asks for the clip's length and size as
// soon as it opens, while a <video> element tells them only later. Reads the
// movie header ("mvhd") and the tracks' headers ("tkhd", "hdlr"); plain C++,
// so the desktop tests read the same files with it.
#pragma once

#include <string>

namespace engine {

struct Mp4Header {
  double duration = 0;  ///< seconds
  int width = 0;        ///< the first video track's picture size
  int height = 0;
  bool hasAudio = false;
};

/// Reads the header of an MP4 (ISO base media) file; false with the reason
/// when it is not one, is cut short, or has no movie header.
bool ReadMp4Header(const std::string& file, Mp4Header* out, std::string* error);

}  // namespace engine
