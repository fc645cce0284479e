#include "engine/video/desktop/desktop_media_playback.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/video/video_decoder.h"

namespace engine {

// What the opening thread hands over; the thread holds a share, so a
// playback dropped meanwhile leaves nothing dangling.
struct DesktopMediaPlayback::Opening {
  std::atomic<bool> done{false};
  std::unique_ptr<IVideoDecoder> decoder;
  std::vector<int16_t> pcm;
  Image first;
  bool ok = false;
  std::string error;
};

DesktopMediaPlayback::DesktopMediaPlayback(MediaBackend::Host host) : host_(std::move(host)) {}

DesktopMediaPlayback::~DesktopMediaPlayback() {
  if (AudioSource* source = Sound()) source->Stop();
}

AudioSource* DesktopMediaPlayback::Sound() const { return host_.audioSource ? host_.audioSource() : nullptr; }

void DesktopMediaPlayback::Open(const std::string& file) {
  if (AudioSource* source = Sound()) source->Stop();
  decoder_.reset();
  sound_.reset();
  file_ = file;
  error_.clear();
  ready_ = playing_ = finished_ = seekPending_ = playWhenReady_ = haveFirst_ = false;
  position_ = duration_ = 0;
  auto job = std::make_shared<Opening>();
  job->decoder = VideoBackend::Create();
  opening_ = job;
  auto work = [job, file] {
    job->ok = job->decoder->Open(file, &job->error);
    if (job->ok) {
      job->pcm = job->decoder->DecodeAudio();
      job->decoder->FrameAt(0, job->first);
    }
    job->done = true;
  };
  // A headless run's clock is virtual: opening in place keeps a scripted
  // session the same frame for frame.
  if (Application::isHeadless()) {
    work();
    FinishOpening();
    return;
  }
  try {
    std::thread(work).detach();
  } catch (const std::system_error& e) {
    Log::Warning(std::string("media player: opening on the main thread: ") + e.what());
    work();
    FinishOpening();
  }
}

void DesktopMediaPlayback::FinishOpening() {
  std::shared_ptr<Opening> job = std::move(opening_);
  if (!job || !job->done) {
    opening_ = std::move(job);
    return;
  }
  if (!job->ok) {
    error_ = job->error.empty() ? "cannot open " + file_ : job->error;
    Log::Error("media player: " + error_);
    return;
  }
  decoder_ = std::move(job->decoder);
  duration_ = decoder_->info().duration;
  first_ = std::move(job->first);
  haveFirst_ = !first_.Empty();
  // The clip is named after the file alone: the folder names the user's home.
  if (!job->pcm.empty())
    sound_ = AudioClip::FromPcm(std::filesystem::path(file_).filename().string(), std::move(job->pcm));
  if (AudioSource* source = Sound()) {
    source->Stop();
    source->SetClip(sound_);
    source->SetLoop(false);
  }
  ready_ = true;
  Log::Debug("media player: opened " + file_ + " (" + std::to_string(duration_) + " s, " + VideoBackend::Name() + ")");
  if (playWhenReady_) Play();
}

void DesktopMediaPlayback::Play() {
  if (!ready_) {
    playWhenReady_ = !error_.empty() ? false : true;
    return;
  }
  playWhenReady_ = false;
  if (finished_) {  // played again from the start
    finished_ = false;
    position_ = 0;
    seekPending_ = true;
  }
  playing_ = true;
  if (AudioSource* source = Sound(); source && sound_) {
    source->SetTime(static_cast<float>(position_));
    if (source->isPlaying())
      source->UnPause();
    else
      source->Play();
    source->SetTime(static_cast<float>(position_));
  }
}

void DesktopMediaPlayback::Pause() {
  playWhenReady_ = false;
  if (!playing_) return;
  playing_ = false;
  if (AudioSource* source = Sound()) source->Pause();
}

void DesktopMediaPlayback::Seek(double ms) {
  if (!ready_) return;
  position_ = std::clamp(ms / 1000.0, 0.0, duration_);
  finished_ = false;
  seekPending_ = true;
  if (AudioSource* source = Sound(); source && sound_) source->SetTime(static_cast<float>(position_));
}

void DesktopMediaPlayback::MoveDecoderTo(double seconds) {
  if (decoder_->Seek(seconds)) return;
  // A decoder that cannot seek starts over and decodes forward.
  std::unique_ptr<IVideoDecoder> fresh = VideoBackend::Create();
  std::string why;
  if (fresh->Open(file_, &why))
    decoder_ = std::move(fresh);
  else
    Log::Error("media player: cannot seek in " + file_ + ": " + why);
}

bool DesktopMediaPlayback::Advance(double seconds, Image& out) {
  if (opening_) FinishOpening();
  if (!ready_ || !decoder_) return false;
  bool changed = false;
  if (haveFirst_) {
    out = std::move(first_);
    haveFirst_ = false;
    changed = true;
  }
  if (playing_) {
    position_ += std::max(0.0, seconds);
    if (position_ >= duration_) {
      position_ = duration_;
      playing_ = false;
      finished_ = true;
      if (AudioSource* source = Sound()) source->Stop();
    }
  }
  if (seekPending_) {
    seekPending_ = false;
    MoveDecoderTo(position_);
  }
  // Just short of the end, so the last picture stays rather than none.
  const double at = finished_ ? std::max(0.0, duration_ - 1e-3) : position_;
  if (decoder_->FrameAt(at, out)) changed = true;
  return changed;
}

}  // namespace engine
