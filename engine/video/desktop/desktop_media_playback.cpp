/*
 * Plays a video file by advancing a clock in seconds and asking the decoder for the picture at
 * that time, with the sound on the host's AudioSource. Open starts a VideoOpening, and Advance
 * polls it through FinishOpening until the decoder, first picture and sound can be taken over.
 * Play, Pause and Seek change flags, the clock and the sound at once, while the decoder itself is
 * moved only in Advance.
 */
#include "engine/video/desktop/desktop_media_playback.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/log.h"
#include "engine/video/video_decoder.h"
#include "engine/video/video_opening.h"

namespace engine {

DesktopMediaPlayback::DesktopMediaPlayback(MediaBackend::Host host) : host_(std::move(host)) {}

DesktopMediaPlayback::~DesktopMediaPlayback() {
  if (AudioSource* source = Sound()) source->Stop();
}

// Asked of the host on each use rather than stored; both the callback and its result may be null,
// so callers check.
AudioSource* DesktopMediaPlayback::Sound() const { return host_.audioSource ? host_.audioSource() : nullptr; }

void DesktopMediaPlayback::Open(const std::string& file) {
  if (AudioSource* source = Sound()) source->Stop();
  decoder_.reset();
  sound_.reset();
  file_ = file;
  error_.clear();
  // This also drops an earlier request to play, so Play has to follow Open to count for the new
  // file.
  ready_ = playing_ = finished_ = seekPending_ = playWhenReady_ = haveFirst_ = false;
  position_ = duration_ = 0;
  opening_ = VideoOpening::Start(file, "media player");
  // Taken up at once when it was opened in place (a headless run).
  FinishOpening();
}

void DesktopMediaPlayback::FinishOpening() {
  std::optional<VideoOpening::Opened> job = opening_ ? opening_->Take() : std::nullopt;
  // Nothing to take yet; Advance tries again on its next call.
  if (!job) return;
  opening_.reset();
  if (!job->decoder) {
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
    // Set even when sound_ is null, so a silent file does not keep the previous file's clip.
    source->SetClip(sound_);
    source->SetLoop(false);
  }
  // Must precede the Play below, which would otherwise only note the request again.
  ready_ = true;
  Log::Debug("media player: opened " + file_ + " (" + std::to_string(duration_) + " s, " + VideoBackend::Name() + ")");
  if (playWhenReady_) Play();
}

void DesktopMediaPlayback::Play() {
  if (!ready_) {
    // A request made while opening is kept for FinishOpening; after a failed opening it is
    // dropped.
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
  // Milliseconds in, seconds kept, held within the clip: in a 10 s clip, 12500 becomes 10.0.
  position_ = std::clamp(ms / 1000.0, 0.0, duration_);
  finished_ = false;
  // Left for Advance, so several seeks between two frames move the decoder once.
  seekPending_ = true;
  if (AudioSource* source = Sound(); source && sound_) source->SetTime(static_cast<float>(position_));
}

void DesktopMediaPlayback::MoveDecoderTo(double seconds) {
  if (decoder_->Seek(seconds)) return;
  // A decoder that cannot seek starts over and decodes forward.
  std::unique_ptr<IVideoDecoder> fresh = VideoBackend::Create();
  std::string why;
  // The old decoder is replaced only once the new one has opened; on failure it stays in use.
  if (fresh->Open(file_, &why))
    decoder_ = std::move(fresh);
  else
    Log::Error("media player: cannot seek in " + file_ + ": " + why);
}

bool DesktopMediaPlayback::Advance(double seconds, Image& out) {
  if (opening_) FinishOpening();
  if (!ready_ || !decoder_) return false;
  bool changed = false;
  // Handed out once even while paused, so a picture can show before playback starts.
  if (haveFirst_) {
    out = std::move(first_);
    haveFirst_ = false;
    changed = true;
  }
  if (playing_) {
    position_ += std::max(0.0, seconds);
    // In a 10 s clip at 9.99, a step of 0.02 gives 10.01: the clock is held at 10, playback
    // finishes and the picture is asked for at 9.999.
    if (position_ >= duration_) {
      position_ = duration_;
      playing_ = false;
      finished_ = true;
      if (AudioSource* source = Sound()) source->Stop();
    }
  }
  // Done after the clock has moved, so the decoder goes straight to the time this frame needs.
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
