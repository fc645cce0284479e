// The browser edition's media backend for the player screen: a <video>
// element (browser_video.h) plays the downloaded file with its own clock and
// sound; each frame the picture it shows is copied out when it changed. The
// element's sound follows the host's AudioSource (volume, mute) and the
// grown-ups' sound switch (the mixer's master mute), since it does not pass
// through the mixer.
#pragma once

#include <string>

#include "engine/video/media_playback.h"
#include "engine/video/web/browser_video.h"

namespace engine {

class WebMediaPlayback final : public IMediaPlayback {
 public:
  explicit WebMediaPlayback(MediaBackend::Host host);
  ~WebMediaPlayback() override;

  void Open(const std::string& file) override;
  void Play() override;
  void Pause() override;
  void Seek(double ms) override;
  bool canPlay() const override;
  bool isPlaying() const override;
  bool isFinished() const override;
  double currentTimeMs() const override;
  double durationMs() const override;
  float bufferingProgress() const override;
  const std::string& error() const override;
  bool Advance(double seconds, Image& out) override;

 private:
  float Volume() const;
  void Report();

  MediaBackend::Host host_;
  BrowserVideo video_;
  std::string file_;
  mutable std::string error_;
  float volume_ = -1;
  int pictures_ = 0;
  bool openReported_ = false;
  bool errorReported_ = false;
  bool endReported_ = false;
};

}  // namespace engine
