/*
 * Plays a scene object's clip through a voice that is created in the mixer on first need. Each
 * source keeps its own clip, volume, loop and mute settings, so they can be set before a voice
 * exists and are copied to a new one. Sources find the mixer through a file-wide pointer that
 * AudioSystem sets when constructed and clears at shutdown; without it, playback calls do nothing.
 * AudioSystem also moves the mixer on by the unscaled frame time.
 */
#include "engine/audio/scene/audio_source.h"

#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/data/resources.h"

namespace engine {
namespace {
// Does not own the system; the one constructed last is current.
AudioSystem* current = nullptr;
}

// ---- AudioSource --------------------------------------------------------------

AudioSource::~AudioSource() {
  // The remembered mixer may already be gone, so it is used only when it is the current one. After
  // OnDestroy it is null, and the voice is not released a second time.
  if (voiceMixer_ && voiceMixer_ == Mixer()) voiceMixer_->ReleaseVoice(voice_);
}

// Fills only the fields; they reach the mixer when Voice() creates a voice.
void AudioSource::Deserialize(FieldReader& in) {
  in.Resource("clip", clip_);
  in.Read("volume", volume_);
  in.Read("loop", loop_);
  in.Read("mute", mute_);
  in.Read("playOnAwake", playOnAwake);
}

void AudioSource::Awake() {
  if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  if (AudioMixer* m = Mixer(); m && m == voiceMixer_) m->ReleaseVoice(voice_);
  voice_ = {};
  voiceMixer_ = nullptr;
}

AudioMixer* AudioSource::Mixer() const { return current ? &current->mixer() : nullptr; }

VoiceId AudioSource::Voice() {
  AudioMixer* m = Mixer();
  if (!m) return {};
  // A voice id means something only to the mixer that made it, so a change of mixer calls for a
  // new voice just as an unknown id does. The source's settings are then copied over, as the new
  // voice knows none of them.
  if (voiceMixer_ != m || !m->IsVoice(voice_)) {
    voice_ = m->CreateVoice();
    voiceMixer_ = m;
    m->SetClip(voice_, clip_);
    m->SetVolume(voice_, volume_);
    m->SetLoop(voice_, loop_);
    m->SetMute(voice_, mute_);
  }
  return voice_;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  clip_ = std::move(clip);
  // Changes only a voice that already exists; otherwise the stored clip waits for Voice() to pass
  // it on. The other setters below that store a value do the same.
  if (AudioMixer* m = Mixer(); m && voiceMixer_ == m && m->IsVoice(voice_)) m->SetClip(voice_, clip_);
}

void AudioSource::SetVolume(float v) {
  volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
  if (AudioMixer* m = Mixer(); m && voiceMixer_ == m && m->IsVoice(voice_)) m->SetVolume(voice_, volume_);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  if (AudioMixer* m = Mixer(); m && voiceMixer_ == m && m->IsVoice(voice_)) m->SetLoop(voice_, loop_);
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  if (AudioMixer* m = Mixer(); m && voiceMixer_ == m && m->IsVoice(voice_)) m->SetMute(voice_, mute_);
}

void AudioSource::Play() {
  if (!clip_) return;
  AudioMixer* m = Mixer();
  if (!m) return;
  // Voice() may replace the id, so it is fetched once and both calls below act on the same voice.
  VoiceId v = Voice();
  m->Stop(v);
  m->Play(v);  // logs "sound played: <clip>"
}

void AudioSource::Pause() {
  if (AudioMixer* m = Mixer(); m && voiceMixer_ == m) m->Pause(voice_);
}

void AudioSource::UnPause() {
  if (AudioMixer* m = Mixer(); m && voiceMixer_ == m) m->UnPause(voice_);
}

void AudioSource::Stop() {
  if (AudioMixer* m = Mixer(); m && voiceMixer_ == m && m->IsVoice(voice_)) m->Stop(voice_);
}

bool AudioSource::isPlaying() const {
  AudioMixer* m = Mixer();
  return m && voiceMixer_ == m && m->IsVoice(voice_) && m->IsPlaying(voice_);
}

float AudioSource::time() const {
  AudioMixer* m = Mixer();
  return (m && voiceMixer_ == m && m->IsVoice(voice_)) ? static_cast<float>(m->Time(voice_)) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
  // The source stores no position of its own, so this goes through Voice() and creates a voice if
  // there is none.
  if (AudioMixer* m = Mixer()) m->SetTime(Voice(), seconds);
}

// ---- AudioSystem --------------------------------------------------------------

AudioSystem* AudioSystem::Install(Engine& engine, bool headless) {
  AudioBackend wanted = headless ? AudioBackend::Null : AudioBackend::Sdl;
  // The variable overrides the headless choice in both directions; a value other than these two
  // leaves that choice as it was.
  if (const char* env = std::getenv("TIDELET_AUDIO")) {
    std::string v = env;
    if (v == "sdl") wanted = AudioBackend::Sdl;
    if (v == "null") wanted = AudioBackend::Null;
  }
  auto mixer = CreateAudioMixer(wanted);
  // A virtual clock (headless, or a session recorded or replayed in a window) has the voices
  // keep its time, so they end in the same frame however fast the machine draws.
  mixer->SetPositionsFromAdvance(CurrentTime().virtualClock);
  Log::Debug(std::string("audio: ") + std::string(mixer->BackendName()) + " mixer");
  return engine.Own(std::unique_ptr<AudioSystem>(new AudioSystem(std::move(mixer))));
}

AudioSystem* AudioSystem::Current() { return current; }

AudioSystem::AudioSystem(std::unique_ptr<AudioMixer> mixer) : mixer_(std::move(mixer)) { current = this; }

AudioSystem::~AudioSystem() {
  // Checked first so that an older system going away does not unset a newer one.
  if (current == this) current = nullptr;
}

void AudioSystem::Animate() { mixer_->Advance(Time::unscaledDeltaTime()); }

void AudioSystem::Shutdown() {
  mixer_->Shutdown();
  // The mixer object lives on until the destructor, but sources destroyed from now on find no
  // current mixer and leave their voices alone.
  if (current == this) current = nullptr;
}

void RegisterAudioComponents() {
  ComponentRegistry::Add<AudioSource>("AudioSource");
  Resources::RegisterLoader<AudioClip>({".wav", ".ogg"}, [](const std::string& file) {
    std::string error;
    auto clip = AudioClip::LoadForPlay(file, &error);
    // A failed load is logged with its path, and the null clip is still returned to the caller.
    if (!clip) Log::Error(file + ": " + error);
    return clip;
  });
}

}  // namespace engine
