// Opens a video file for playing without holding up the frames: the decoder,
// the whole sound track decoded and the first picture, on a thread of its own
// (in place in a headless run, whose clock is virtual and would race ahead of
// the thread). The main thread takes the result up through the handover
// (core/handover.h), so that a recorded session replays with the clip ready
// in the same frame. The intro's VideoPlayer and the video zone's desktop
// media backend both open their files through it.
//
//   opening_ = VideoOpening::Start(file, "VideoPlayer");
//   ...once a frame:
//   if (auto opened = opening_->Take()) { ... opened->decoder ... }
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handover.h"
#include "engine/render/image.h"

namespace engine {

class IVideoDecoder;

class VideoOpening {
 public:
  struct Opened {
    std::unique_ptr<IVideoDecoder> decoder;  ///< null when it failed
    std::vector<int16_t> pcm;
    Image first;
    std::string error;  ///< why it failed (the decoder's words; may be empty)
  };

  /// Starts opening `file` with a decoder of the backend in use; `who` names
  /// the caller in the log should no thread start (it then opens in place).
  static std::unique_ptr<VideoOpening> Start(const std::string& file, const std::string& who);
  ~VideoOpening();

  /// The result, once it is done and its frame has come; nothing before.
  /// Gives it once.
  std::optional<Opened> Take();

 private:
  struct Job;
  VideoOpening() = default;

  std::shared_ptr<Job> job_;
  Handover::Ticket handover_;
};

}  // namespace engine
