// The desktop media backend: the file is opened and its sound decoded whole
// on a thread of its own (in place in a headless run, whose clock is
// virtual), pictures are decoded as the clock asks for them through the video
// decoder seam (FFmpeg; the null decoder for tests), and the sound plays on
// the host's AudioSource through the mixer. The clock is the frames' real
// time while playing; a seek moves it, the decoder and the sound together.
#pragma once

#include <memory>
#include <string>

#include "engine/video/media_playback.h"

namespace engine {

class AudioClip;
class IVideoDecoder;
class VideoOpening;

class DesktopMediaPlayback : public IMediaPlayback {
 public:
  explicit DesktopMediaPlayback(MediaBackend::Host host);
  ~DesktopMediaPlayback() override;

  void Open(const std::string& file) override;
  void Play() override;
  void Pause() override;
  void Seek(double ms) override;
  bool canPlay() const override { return ready_; }
  bool isPlaying() const override { return playing_; }
  bool isFinished() const override { return finished_; }
  double currentTimeMs() const override { return position_ * 1000.0; }
  double durationMs() const override { return duration_ * 1000.0; }
  float bufferingProgress() const override { return ready_ ? 1.0f : 0.0f; }
  const std::string& error() const override { return error_; }
  bool Advance(double seconds, Image& out) override;

 private:
  void FinishOpening();
  void MoveDecoderTo(double seconds);
  AudioSource* Sound() const;

  MediaBackend::Host host_;
  std::unique_ptr<VideoOpening> opening_;
  std::unique_ptr<IVideoDecoder> decoder_;
  std::shared_ptr<AudioClip> sound_;
  std::string file_;
  std::string error_;
  Image first_;
  bool haveFirst_ = false;
  bool ready_ = false;
  bool playing_ = false;
  bool finished_ = false;
  bool seekPending_ = false;
  bool playWhenReady_ = false;
  double position_ = 0;  // seconds
  double duration_ = 0;
};

}  // namespace engine
