#include "engine/video/video_player.h"

#include <atomic>
#include <system_error>
#include <thread>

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
#include "engine/ui/rect_transform.h"
#include "engine/video/media_player.h"
#include "engine/video/video_clip.h"
#include "engine/video/video_decoder.h"

namespace engine {

// What the preparing thread hands over. The thread owns a share of it, so a
// player destroyed meanwhile leaves nothing dangling.
struct VideoPlayer::Preparation {
  std::atomic<bool> done{false};
  std::unique_ptr<IVideoDecoder> decoder;
  std::vector<int16_t> pcm;
  Image first;
  bool ok = false;
  std::string error;
};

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
  auto job = std::make_shared<Preparation>();
  job->decoder = VideoBackend::Create();
  preparing_ = job;
  const std::string file = clip->file();
  auto work = [job, file] {
    job->ok = job->decoder->Open(file, &job->error);
    if (job->ok) {
      job->pcm = job->decoder->DecodeAudio();
      job->decoder->FrameAt(0, job->first);
    }
    job->done = true;
  };
  // On the virtual clock of a headless run the frames would race ahead of
  // the thread; preparing in place keeps a scripted session frame for frame.
  if (Application::isHeadless()) {
    work();
    return;
  }
  try {
    std::thread(work).detach();
  } catch (const std::system_error& e) {
    Log::Warning(std::string("VideoPlayer: preparing on the main thread: ") + e.what());
    work();
  }
}

void VideoPlayer::FinishPreparing() {
  std::shared_ptr<Preparation> job = std::move(preparing_);
  if (!job->ok) {
    error_ = job->error;
    Log::Error("VideoPlayer: cannot play " + (clip ? clip->name() : std::string()) + ": " + error_);
    playWhenPrepared_ = false;
    return;
  }
  decoder_ = std::move(job->decoder);
  const VideoInfo info = decoder_->info();
  duration_ = info.duration;
  frame_ = std::make_shared<Sprite>(std::move(job->first));
  frame_->SetName(clip ? clip->name() : "video");
  sound_ = job->pcm.empty() ? nullptr : AudioClip::FromPcm(frame_->name(), std::move(job->pcm));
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
  if (!fitInside || !target || !frame_ || frame_->height() <= 0) return;
  ui::RectTransform* rt = target->rectTransform();
  auto* area = rt ? dynamic_cast<ui::RectTransform*>(rt->parent()) : nullptr;
  if (!area) return;
  const Vector2 room = area->size();
  if (room.x <= 0 || room.y <= 0) return;
  const float aspect = static_cast<float>(frame_->width()) / frame_->height();
  Vector2 size{room.x, room.x / aspect};
  if (size.y > room.y) size = {room.y * aspect, room.y};
  rt->SetAnchorMin(fitAnchor);
  rt->SetAnchorMax(fitAnchor);
  rt->SetPivot(fitAnchor);
  rt->SetAnchoredPosition({0, 0});
  rt->SetSizeDelta(size);
}

void VideoPlayer::Update() {
  if (preparing_ && preparing_->done) FinishPreparing();
  if (!playing_ || !decoder_) return;
  const double at = time();
  if (decoder_->FrameAt(at, frame_->EditImage())) {
    // EditImage marked the picture changed; nothing else to do.
  }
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
