// The seam between the media player component and what plays a downloaded
// video file: open a file, play, pause, seek, and tell the time, the length,
// how much is buffered, whether it can play and whether it has finished;
// each frame it is advanced and asked for the picture. Small on purpose, so
// a browser edition can put its own video element behind it (the element
// keeps its own clock and sound; the picture is copied out once a frame).
//
// The desktop backend (desktop/) decodes with the video decoder seam
// (FFmpeg, or the null decoder for tests) and plays the sound through the
// engine's mixer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/render/image.h"

namespace engine {

class AudioSource;

class IMediaPlayback {
 public:
  virtual ~IMediaPlayback() = default;
  /// Starts opening an absolute file path; canPlay() turns true once it can
  /// play, error() says why it never will. Nothing plays before Play().
  virtual void Open(const std::string& file) = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  /// Moves to `ms` from the start (clamped to the length); the picture of
  /// that moment shows at the next Advance, also while paused.
  virtual void Seek(double ms) = 0;
  virtual bool canPlay() const = 0;
  virtual bool isPlaying() const = 0;
  /// The end was reached (and playback stopped there).
  virtual bool isFinished() const = 0;
  virtual double currentTimeMs() const = 0;
  virtual double durationMs() const = 0;
  /// 0 to 1: how much of the file is at hand (1 for a local file once open).
  virtual float bufferingProgress() const = 0;
  virtual const std::string& error() const = 0;
  /// Moves the clock on by `seconds` of real time while playing and writes
  /// the picture to `out` when it changed; true when it did.
  virtual bool Advance(double seconds, Image& out) = 0;
};

class MediaBackend {
 public:
  /// What a backend needs of the player's object: the source its sound plays on.
  struct Host {
    std::function<AudioSource*()> audioSource;
  };
  using Factory = std::function<std::unique_ptr<IMediaPlayback>(Host host)>;

  /// The backend in use: the one set (a test's), else the build's default
  /// (default_backend.h: the desktop one on the video decoder seam, or the
  /// browser's video element).
  static std::unique_ptr<IMediaPlayback> Create(Host host);
  /// Replaces the backend; an empty factory restores the desktop one.
  static void SetFactory(Factory factory);
};

}  // namespace engine
