/*
 * Plays a clip against the engine's clock, with opening and playback kept as separate steps.
 * Prepare starts an opening, and Update polls it once a frame and passes the result to
 * FinishPreparing, which starts playback if Play was called in the meantime. From then on Update
 * asks the decoder for the picture at the elapsed time and writes it into the same Sprite the
 * target shows. Reaching the end or calling Stop drops the decoder and clears prepared_, so the
 * next Play opens the clip afresh.
 */
#include "engine/video/video_player.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/freed_memory.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/raw_image.h"
#include "engine/video/fit_inside.h"
#include "engine/video/media_player.h"
#include "engine/video/video_clip.h"
#include "engine/video/video_decoder.h"

namespace engine {

// Defined here because the header only forward-declares IVideoDecoder, and the unique_ptr holding
// it needs the whole type to delete it.
VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Deserialize(FieldReader& in) {
  in.Ref("targetImage", targetImage);
  in.Read("fitInside", fitInside);
  in.Read("fitAnchor", fitAnchor);
  in.Read("volume", volume);
}

void VideoPlayer::Awake() {
  if (!targetImage) targetImage = gameObject()->GetComponent<ui::RawImage>();
  AudioSource* source = gameObject()->GetComponent<AudioSource>();
  if (!source) source = gameObject()->AddComponent<AudioSource>();
  audio_ = source;
}

void VideoPlayer::Prepare() {
  if (prepared_ || preparing_) return;
  error_.clear();
  if (!clip) {
    error_ = "no clip";
    Log::Error("VideoPlayer: nothing to prepare, no clip");
    return;
  }
  preparing_ = VideoOpening::Start(clip->file(), "VideoPlayer");
}

void VideoPlayer::FinishPreparing(VideoOpening::Opened job) {
  // The opening gives its result once, so it is spent now; clearing it also lets Prepare try again
  // after a failure.
  preparing_.reset();
  if (!job.decoder) {
    error_ = job.error;
    Log::Error("VideoPlayer: cannot play " + (clip ? clip->name() : std::string()) + ": " + error_);
    playWhenPrepared_ = false;
    return;
  }
  decoder_ = std::move(job.decoder);
  const VideoInfo info = decoder_->info();
  duration_ = info.duration;
  frame_ = std::make_shared<Sprite>(std::move(job.first));
  frame_->SetName(clip ? clip->name() : "video");
  // A clip without sound leaves sound_ null, and StartPlayback then does not touch the
  // AudioSource.
  sound_ = job.pcm.empty() ? nullptr : AudioClip::FromPcm(frame_->name(), std::move(job.pcm));
  prepared_ = true;
  Log::Debug("VideoPlayer: prepared " + frame_->name() + " (" + std::to_string(info.width) + "x" +
             std::to_string(info.height) + ", " + std::to_string(duration_) + " s, " + VideoBackend::Name() + ")");
  if (playWhenPrepared_) StartPlayback();
}

void VideoPlayer::Play() {
  if (!prepared_) {
    playWhenPrepared_ = true;
    Prepare();
    return;
  }
  StartPlayback();
}

void VideoPlayer::StartPlayback() {
  playWhenPrepared_ = false;
  if (!decoder_) return;  // stopped: a clip plays once per preparation
  playing_ = true;
  ended_ = false;
  // Position zero of the clip: started at 12.5 s, a clock of 14.0 s asks the decoder for the
  // picture at 1.5 s.
  startedAt_ = Time::unscaledTimeAsDouble();
  ShowFrame();
  if (AudioSource* source = audio_.get(); source && sound_) {
    source->SetClip(sound_);
    source->SetVolume(volume);
    source->SetLoop(false);
    source->Play();
  }
  Log::Debug("VideoPlayer: playing " + frame_->name());
}

// An opening under way is not cancelled: Update still takes it, but with playWhenPrepared_ cleared
// the player ends up prepared and not playing.
void VideoPlayer::Stop() {
  playing_ = false;
  playWhenPrepared_ = false;
  decoder_.reset();
  prepared_ = false;
  if (AudioSource* source = audio_.get()) source->Stop();
}

double VideoPlayer::time() const { return playing_ || ended_ ? Time::unscaledTimeAsDouble() - startedAt_ : 0.0; }

double VideoPlayer::length() const { return duration_; }

void VideoPlayer::ShowFrame() {
  ui::RawImage* target = targetImage.get();
  if (!target || !frame_) return;
  if (target->texture != frame_) {
    target->texture = frame_;
    target->color = Color::white();
  }
  FitTarget();
}

void VideoPlayer::FitTarget() {
  ui::RawImage* target = targetImage.get();
  if (fitInside && target && frame_) FitInsideParent(*target, frame_->width(), frame_->height(), fitAnchor);
}

void VideoPlayer::Update() {
  if (preparing_)
    if (auto opened = preparing_->Take()) FinishPreparing(std::move(*opened));
  if (!playing_ || !decoder_) return;
  // Read once, so the picture and the end check below use the same moment.
  const double at = time();
  if (decoder_->FrameAt(at, frame_->EditImage())) {
    // EditImage marked the picture changed; nothing else to do.
  }
  // Repeated each frame so that the picture follows a parent whose size changes during play.
  FitTarget();
  if (at >= duration_) {
    playing_ = false;
    ended_ = true;
    // The last frame stays on show; the decoder's buffers (tens of megabytes) go now, not when
    // the scene goes. Playing again prepares the clip again, as after Stop.
    decoder_.reset();
    prepared_ = false;
    ReturnFreedMemory();
    Log::Debug("VideoPlayer: ended " + frame_->name());
    // Comes last, when the flags are settled: a callback that calls Play() finds prepared_ false
    // and opens the clip again.
    if (loopPointReached) loopPointReached(*this);
  }
}

void VideoPlayer::OnDestroy() {
  if (AudioSource* source = audio_.get()) source->Stop();
}

void RegisterVideoComponents() {
  ComponentRegistry::Add<VideoPlayer>("VideoPlayer");
  RegisterMediaPlayerComponent();
  VideoClip::RegisterLoader();
}

}  // namespace engine
