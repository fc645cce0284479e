// One HTML <video> element playing a file of the page's file system (a
// downloaded video in the IndexedDB-backed data folder, or the intro among the
// packed assets), handed to it as a Blob URL. The element keeps its own clock
// and plays its own sound; CopyPicture() copies the picture it shows into an
// Image through a small 2D canvas, only when the element has shown a new one.
//
// Browsers refuse to start sound before the user's first gesture: a play the
// browser refuses for that reason starts muted instead, and the sound comes
// on with the first touch, click or key.
#pragma once

#include <string>

#include "engine/render/image.h"

namespace engine {

class BrowserVideo {
 public:
  BrowserVideo() = default;
  ~BrowserVideo();
  BrowserVideo(const BrowserVideo&) = delete;
  BrowserVideo& operator=(const BrowserVideo&) = delete;

  /// Starts loading a file of the page's file system; an earlier one is let go.
  /// A file that cannot be read shows as error() at once.
  void Open(const std::string& file);
  void Close();
  bool IsOpen() const { return id_ != 0; }

  void Play();
  void Pause();
  /// Moves to `seconds` from the start; the picture there is copied next.
  void Seek(double seconds);
  /// 0 to 1; 0 silences the element.
  void SetVolume(float volume);

  /// The element has enough to play (HAVE_FUTURE_DATA or more).
  bool CanPlay() const;
  /// Playing and not at its end (also while waiting for data after Play()).
  bool IsPlaying() const;
  bool Ended() const;
  double CurrentTime() const;
  /// Seconds; 0 until the browser read the file's header.
  double Duration() const;
  /// 0 to 1: how far the element has the file at hand.
  float Buffered() const;
  /// The picture's size; 0 until known.
  int Width() const;
  int Height() const;
  /// Why the file does not play ("" while it does or is still loading).
  std::string Error() const;

  /// Copies the element's picture into `out` (resized to Width() x Height(),
  /// or to the size given) when it shows one not copied yet; true when it did.
  bool CopyPicture(Image& out, int width = 0, int height = 0);

 private:
  int id_ = 0;
};

}  // namespace engine
