// Writes the session being played as a script that replays it: the run's
// settings at the top (seed, window size, first scene), then every touch,
// mouse press and drag, and back key, each at the frame it came in:
//
//   # Recorded by tidelet-play ...
//   seed 1234
//   size 1560x720
//   scene MainScene
//   at 95 down 0 812 402
//   at 101 up 0 812 402
//   frames 240
//
// It reads the input queue just before each input phase, so events from the
// window and from a script are recorded alike. It also notes the frame in
// which work of other threads (web requests, video openings) was taken up
// ("at 96 ready web") and the screenshots a script took, so that the replay
// matches the recording whatever the frame rate it was made at. Frame-exact replay needs a
// virtual clock (exactly 1/60 s a frame), which runs that record use, in a
// window too. Mouse moves with the button up, focus changes and window
// resizes are not recorded. The file is written (atomically) every few
// seconds while new events come and when the run ends.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/engine.h"

namespace engine {

struct InputEvent;

class SessionRecorder : public System {
 public:
  struct Header {
    std::uint64_t seed = 0;
    int width = 0;
    int height = 0;
    std::string scene;
  };

  explicit SessionRecorder(std::string file);
  /// The settings written at the top; the app sets them once it knows them.
  void SetHeader(Header header) { header_ = std::move(header); }

  /// Work of another thread taken up in a frame (core/handover.h), so that
  /// the replay takes it up in the same frame.
  void NoteReady(const std::string& kind, long long frame);
  /// A screenshot the session took in a frame, taken again by the replay.
  void NoteScreenshot(const std::string& path, long long frame);

  void Input() override;
  void Shutdown() override;

  /// Writes the script now; false (logged) when the file cannot be written.
  bool Write();
  /// The script as it stands.
  std::string Text() const;

  /// One recorded line for a queued event ("" for what is not recorded).
  static std::string LineFor(long long frame, const InputEvent& e, bool mouseHeld);

 private:
  void Add(const std::string& line, long long frame);

  std::string file_;
  Header header_;
  std::string events_;
  long long frame_ = -1;
  long long lastEventFrame_ = 0;
  long long lastWriteFrame_ = 0;
  bool unwritten_ = false;
  bool mouseHeld_ = false;
  bool written_ = false;
};

}  // namespace engine
