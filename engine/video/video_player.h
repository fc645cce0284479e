// Plays a video clip in a scene: the intro. The picture goes to a RawImage
// (the one on the same object unless "targetImage" names another), kept at
// the clip's proportions inside its parent; the sound goes to an AudioSource
// on the same object (added when missing). Both follow the engine's unscaled
// clock, so a headless run plays a clip in exactly its length of frames.
//
//   player->clip = Resources::Load<VideoClip>("Intro/Videos/Landscape/1560x720");
//   player->Prepare();                 // opens and decodes the sound off the main thread
//   co_await Until([&] { return player->isPrepared(); });
//   player->Play();
//   co_await While([&] { return player->isPlaying(); });
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/video/video_opening.h"

namespace engine {

class AudioClip;
class AudioSource;
class Sprite;
class VideoClip;
namespace ui {
class RawImage;
}

class VideoPlayer : public Component {
 public:
  VideoPlayer();
  ~VideoPlayer() override;
  const char* TypeName() const override { return "VideoPlayer"; }
  /// "targetImage" (a path to a RawImage), "fitInside" (bool, default true),
  /// "fitAnchor" ([x, y]), "volume" (0 to 1).
  void Deserialize(FieldReader& in) override;

  std::shared_ptr<VideoClip> clip;
  /// Where the picture goes; the RawImage on the same object when unset.
  Ref<ui::RawImage> targetImage;
  /// Keeps the picture's proportions inside the target's parent (else it fills it).
  bool fitInside = true;
  /// Where a fitted picture sits in the room left over, as a fraction of the
  /// parent ((0.5, 0) keeps it at the bottom, with any bar above it).
  Vector2 fitAnchor{0.5f, 0.5f};
  float volume = 1.0f;
  /// Called once when playback reaches the end of the clip.
  std::function<void(VideoPlayer&)> loopPointReached;

  /// Opens the clip, decodes its sound and first picture on a thread of its
  /// own (in place in a headless run, whose clock is virtual; video_opening.h);
  /// the player takes them over in a later frame. A failure is logged and leaves the
  /// player unprepared with error().
  void Prepare();
  bool isPrepared() const { return prepared_; }
  /// Starts from the beginning (preparing first when needed).
  void Play();
  bool isPlaying() const { return playing_; }
  /// Playback reached the end of the clip.
  bool isEnded() const { return ended_; }
  /// Stops playback and lets go of the decoder; the last picture stays.
  void Stop();

  /// Seconds since playback started.
  double time() const;
  /// The clip's length in seconds (0 before it is prepared).
  double length() const;
  /// Why the last prepare failed ("" when it did not).
  const std::string& error() const { return error_; }
  /// The picture being shown (nullptr before the first).
  const std::shared_ptr<Sprite>& frame() const { return frame_; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void FinishPreparing(VideoOpening::Opened opened);
  void StartPlayback();
  void ShowFrame();
  void FitTarget();

  std::unique_ptr<VideoOpening> preparing_;
  std::unique_ptr<class IVideoDecoder> decoder_;
  std::shared_ptr<Sprite> frame_;
  std::shared_ptr<AudioClip> sound_;
  Ref<AudioSource> audio_;
  double duration_ = 0;
  double startedAt_ = 0;
  bool prepared_ = false;
  bool playWhenPrepared_ = false;
  bool playing_ = false;
  bool ended_ = false;
  std::string error_;
};

/// Registers VideoPlayer for templates and scene files and the VideoClip loader.
void RegisterVideoComponents();

}  // namespace engine
