// Plays a video file from local storage (a downloaded video) in a scene,
// with the controls of a player screen: open without starting, play, pause,
// seek, current time, length, buffering, can play, finished. The picture goes
// to a RawImage (the one on the same object unless "targetImage" names
// another), kept at the clip's proportions inside its parent; the sound plays
// on an AudioSource on the same object (added when missing). What decodes is
// the media backend (media_playback.h): FFmpeg on the desktop, a browser's
// video element in the web edition.
//
//   player->OpenMedia("/data/my_app_data/dlc/103_EN.mp4");   // not started
//   co_await Until([&] { return player->CanPlay(); });
//   player->Play();
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/image.h"

namespace engine {

class AudioSource;
class IMediaPlayback;
class Sprite;
namespace ui {
class RawImage;
}

class MediaPlayer : public Component {
 public:
  MediaPlayer();
  ~MediaPlayer() override;
  const char* TypeName() const override { return "MediaPlayer"; }
  /// "targetImage" (a path to a RawImage), "fitInside" (bool, default true), "volume" (0 to 1).
  void Deserialize(FieldReader& in) override;

  Ref<ui::RawImage> targetImage;
  bool fitInside = true;
  float volume = 1.0f;

  /// Opens an absolute file path without starting it; false (logged) when
  /// there is no such file. Any earlier file is closed.
  bool OpenMedia(const std::string& file);
  void Play();
  void Pause();
  /// Moves to `ms` from the start.
  void SeekTo(float ms);

  /// The control interface exists: a file was opened.
  bool HasControl() const { return static_cast<bool>(playback_); }
  bool CanPlay() const;
  bool IsPlaying() const;
  bool IsFinished() const;
  float GetCurrentTimeMs() const;
  float GetDurationMs() const;
  float GetBufferingProgress() const;
  /// Why the file cannot play ("" when it can, or is still opening).
  std::string error() const;
  /// The picture shown (nullptr before the first).
  const std::shared_ptr<Sprite>& frame() const { return frame_; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowFrame();
  void FitTarget();

  std::unique_ptr<IMediaPlayback> playback_;
  std::shared_ptr<Sprite> frame_;
  Image picture_;
  Ref<AudioSource> audio_;
};

/// Registers MediaPlayer for templates and scene files.
void RegisterMediaPlayerComponent();

}  // namespace engine
