/*
 * Connects a playback backend to a RawImage and an AudioSource in the scene. Awake finds both,
 * OpenMedia creates the backend, and Update advances it and passes new pictures to ShowFrame. The
 * control and query methods forward to the backend and are harmless before a file is open.
 */
#include "engine/video/media_player.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/audio/scene/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/raw_image.h"
#include "engine/video/fit_inside.h"
#include "engine/video/media_playback.h"

namespace engine {

MediaPlayer::MediaPlayer() = default;
MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::Deserialize(FieldReader& in) {
  in.Ref("targetImage", targetImage);
  in.Read("fitInside", fitInside);
  in.Read("volume", volume);
}

// A target set by Deserialize wins over the RawImage on the same object. OpenMedia relies on the
// source stored here.
void MediaPlayer::Awake() {
  if (!targetImage) targetImage = gameObject()->GetComponent<ui::RawImage>();
  AudioSource* source = gameObject()->GetComponent<AudioSource>();
  if (!source) source = gameObject()->AddComponent<AudioSource>();
  audio_ = source;
}

// The file check comes first, so a missing file leaves the current playback untouched.
bool MediaPlayer::OpenMedia(const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    Log::Error("MediaPlayer: no file " + file);
    return false;
  }
  MediaBackend::Host host;
  // Captures the reference rather than a raw pointer, so the source is looked up at each call and
  // may come back null.
  host.audioSource = [audio = audio_] { return audio.get(); };
  // The old playback is destroyed before the new one is created, so two never share the audio
  // source.
  playback_.reset();
  playback_ = MediaBackend::Create(std::move(host));
  if (AudioSource* source = audio_.get()) source->SetVolume(volume);
  playback_->Open(file);
  // Advancing by 0 fetches a picture that is already available without moving the clock.
  if (playback_->Advance(0, picture_)) ShowFrame();
  return true;
}

void MediaPlayer::Play() {
  if (playback_) playback_->Play();
}

void MediaPlayer::Pause() {
  if (playback_) playback_->Pause();
}

void MediaPlayer::SeekTo(float ms) {
  if (playback_) playback_->Seek(ms);
}

// Without a playback these queries answer false, 0 or an empty string.
bool MediaPlayer::CanPlay() const { return playback_ && playback_->canPlay(); }
bool MediaPlayer::IsPlaying() const { return playback_ && playback_->isPlaying(); }
bool MediaPlayer::IsFinished() const { return playback_ && playback_->isFinished(); }
float MediaPlayer::GetCurrentTimeMs() const { return playback_ ? static_cast<float>(playback_->currentTimeMs()) : 0; }
float MediaPlayer::GetDurationMs() const { return playback_ ? static_cast<float>(playback_->durationMs()) : 0; }
float MediaPlayer::GetBufferingProgress() const { return playback_ ? playback_->bufferingProgress() : 0; }
std::string MediaPlayer::error() const { return playback_ ? playback_->error() : std::string(); }

void MediaPlayer::Update() {
  if (!playback_) return;
  // Unscaled time keeps the video at real speed whatever the game's time scale.
  if (playback_->Advance(Time::unscaledDeltaTime(), picture_)) ShowFrame();
  // Repeated each frame, even without a new picture, because the parent's size may have changed.
  FitTarget();
}

void MediaPlayer::ShowFrame() {
  if (picture_.Empty()) return;
  // The first picture creates the sprite; later ones replace its pixels, so the sprite handed out
  // by frame() stays the same object.
  if (!frame_) {
    frame_ = std::make_shared<Sprite>(std::move(picture_));
    frame_->SetName("media");
    picture_ = Image();
  } else {
    // The backend writes every pixel of a new picture, so the two buffers
    // can trade places instead of copying one into the other.
    std::swap(frame_->EditImage(), picture_);
  }
  ui::RawImage* target = targetImage.get();
  // White is set only when the texture is assigned, so a tint applied afterwards survives later
  // pictures.
  if (target && target->texture != frame_) {
    target->texture = frame_;
    target->color = Color::white();
  }
  FitTarget();
}

void MediaPlayer::FitTarget() {
  ui::RawImage* target = targetImage.get();
  if (fitInside && target && frame_) FitInsideParent(*target, frame_->width(), frame_->height(), {0.5f, 0.5f});
}

// The playback goes first, so it can no longer feed the source when that is stopped.
void MediaPlayer::OnDestroy() {
  playback_.reset();
  if (AudioSource* source = audio_.get()) source->Stop();
}

void RegisterMediaPlayerComponent() { ComponentRegistry::Add<MediaPlayer>("MediaPlayer"); }

}  // namespace engine
