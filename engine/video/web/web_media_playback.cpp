/*
 * Drives a browser video element as the app's media playback, turning milliseconds into the
 * element's seconds and back. The element runs on its own clock, so Advance must be called
 * regularly to pass on volume changes, copy new pictures and log what happened. Opening, failure
 * and end are noticed by polling, with a flag for each that keeps it from being logged on every
 * call.
 */
#include "engine/video/web/web_media_playback.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "engine/audio/scene/audio_source.h"
#include "engine/core/log.h"

namespace engine {
namespace {

std::string SecondsText(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", s);
  return text;
}

}  // namespace

WebMediaPlayback::WebMediaPlayback(MediaBackend::Host host) : host_(std::move(host)) {}

WebMediaPlayback::~WebMediaPlayback() = default;

void WebMediaPlayback::Open(const std::string& file) {
  file_ = file;
  // Everything kept from the previous file goes before the new one opens, because Report runs
  // right after and logs an unreadable file at once. The -1 lies outside the 0 to 1 range, so the
  // first Advance sends the volume to the new element.
  error_.clear();
  pictures_ = 0;
  volume_ = -1;
  openReported_ = errorReported_ = endReported_ = false;
  video_.Open(file);
  Report();
}

void WebMediaPlayback::Play() {
  endReported_ = false;
  video_.Play();
}

void WebMediaPlayback::Pause() { video_.Pause(); }

void WebMediaPlayback::Seek(double ms) {
  const double length = video_.Duration();
  double seconds = std::max(0.0, ms / 1000.0);
  // The length is 0 until the browser knows it, and then only the lower bound holds. In a 10 s
  // file, 12500 ms becomes 10 s and -500 ms becomes 0.
  if (length > 0) seconds = std::min(seconds, length);
  endReported_ = false;
  Log::Debug("media player: moved to " + SecondsText(seconds) + " s");
  video_.Seek(seconds);
}

bool WebMediaPlayback::canPlay() const { return video_.CanPlay(); }
bool WebMediaPlayback::isPlaying() const { return video_.IsPlaying(); }
bool WebMediaPlayback::isFinished() const { return video_.Ended(); }
double WebMediaPlayback::currentTimeMs() const { return video_.CurrentTime() * 1000.0; }
double WebMediaPlayback::durationMs() const { return video_.Duration() * 1000.0; }

float WebMediaPlayback::bufferingProgress() const {
  // A file of the page's own file system is all at hand once it can play.
  return video_.CanPlay() ? std::max(video_.Buffered(), 1.0f) : video_.Buffered();
}

// Keeps the first reason found until the next Open; later ones do not replace it.
const std::string& WebMediaPlayback::error() const {
  if (error_.empty()) error_ = video_.Error();
  return error_;
}

// The element plays its sound outside the engine's mixer, so mute and volume are worked out here.
// Without a source it is full volume; a source at 0.6 gives 0.6, or 0 under master mute.
float WebMediaPlayback::Volume() const {
  float volume = 1.0f;
  if (AudioSource* source = host_.audioSource ? host_.audioSource() : nullptr)
    volume = source->mute() ? 0.0f : source->volume();
  if (AudioSystem* audio = AudioSystem::Current(); audio && audio->mixer().MasterMute()) volume = 0;
  return volume;
}

void WebMediaPlayback::Report() {
  // Calling error() also fills error_, which the log line then uses.
  if (!errorReported_ && !error().empty()) {
    errorReported_ = true;
    Log::Error("media player: " + error_);
  }
  if (!openReported_ && video_.CanPlay()) {
    openReported_ = true;
    Log::Debug("media player: opened " + file_ + " (" + SecondsText(video_.Duration()) + " s, " +
               std::to_string(video_.Width()) + "x" + std::to_string(video_.Height()) + ", browser video element)");
  }
  if (!endReported_ && video_.Ended()) {
    endReported_ = true;
    // The file's name alone: the folder names the user's data folder.
    Log::Info("media player: ended " + std::filesystem::path(file_).filename().string() + " at " +
              SecondsText(video_.CurrentTime()) + " s after " + std::to_string(pictures_) + " pictures");
  }
}

bool WebMediaPlayback::Advance(double seconds, Image& out) {
  (void)seconds;  // the element keeps its own clock
  if (const float volume = Volume(); volume != volume_) {
    volume_ = volume;
    video_.SetVolume(volume);
  }
  const bool changed = video_.CopyPicture(out);
  if (changed) ++pictures_;
  // Runs after the copy, so a picture taken in this call is in the count logged at the end.
  Report();
  return changed;
}

}  // namespace engine
