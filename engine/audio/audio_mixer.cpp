/*
 * Keeps a table of voice slots and turns calls on handles into the start, halt, pause, resume and
 * gain calls a backend receives. A call resolves its handle through Find, then works on the voice,
 * mostly through Start, Halt, Retire and Position. A playing voice has a backend start and a
 * stopped one has none; a paused voice may lack one, and its position is then in cue. The end of a
 * clip is noticed only when Retire runs, so Advance runs it over the live voices and calls that
 * depend on the state run it first.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/null/null_mixer.h"
#include "engine/audio/sdl/sdl_mixer.h"
#include "engine/core/log.h"

namespace engine {

// Released slots are reused before the table grows. Growing can move the slots in memory, so a
// Voice pointer must not be kept across this call.
VoiceId AudioMixer::CreateVoice() {
  if (shutDown_) return {};
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    OnSlots(slots_.size());
  }
  Slot& s = slots_[slot];
  s.used = true;
  s.voice = Voice{};
  ++live_;
  return VoiceId{slot, s.generation};
}

// Halting comes first, while the voice still holds its clip. Raising the generation is what makes
// old handles stale: after slot 3 goes from generation 1 to 2, a handle {3, 1} no longer matches,
// even once the slot is in use again.
void AudioMixer::ReleaseVoice(VoiceId voice) {
  Voice* v = Find(voice);
  if (!v) return;
  Halt(voice.slot, *v);
  Slot& s = slots_[voice.slot];
  s.used = false;
  s.voice = Voice{};
  // Generation 0 means "no voice", so the count skips it when it wraps.
  if (++s.generation == 0) s.generation = 1;
  free_.push_back(voice.slot);
  --live_;
}

// Uses Lookup rather than Find, so merely asking about a stale handle logs nothing.
bool AudioMixer::IsVoice(VoiceId voice) const { return Lookup(voice) != nullptr; }

const AudioMixer::Voice* AudioMixer::Lookup(VoiceId voice) const {
  if (shutDown_ || !voice || voice.slot >= slots_.size()) return nullptr;
  const Slot& s = slots_[voice.slot];
  return s.used && s.generation == voice.generation ? &s.voice : nullptr;
}

AudioMixer::Voice* AudioMixer::Find(VoiceId voice) {
  return const_cast<Voice*>(static_cast<const AudioMixer*>(this)->Find(voice));
}

const AudioMixer::Voice* AudioMixer::Find(VoiceId voice) const {
  const Voice* v = Lookup(voice);
  // A stale handle is a caller's bug that must not take the run down.
  if (!v && voice && !shutDown_) Log::Debug("audio: call on a released voice ignored");
  return v;
}

// The backend is told only if it holds a start, so this may be called on a voice in any state. It
// also clears cue; callers that need the old position must read it beforehand.
void AudioMixer::Halt(uint32_t slot, Voice& v) {
  if (v.started) OnHalt(slot);
  v.started = false;
  v.state = State::Stopped;
  v.cue = 0;
}

// Leaves state alone: Play and UnPause set it to Playing afterwards, while a seek or loop change
// on a playing voice keeps it. An earlier start is halted first, so the backend never gets two in
// a row for one slot.
void AudioMixer::Start(uint32_t slot, Voice& v, int64_t fromFrame) {
  if (v.started) OnHalt(slot);
  v.from = fromFrame;
  v.cue = 0;
  v.advanced = 0;
  v.started = true;
  OnStart(slot, *v.clip, fromFrame, v.loop, Gain(v));
}

// Looping and paused voices never end here. When positions follow Advance, a clip of 44100 frames
// started at 22050 ends once 22050 more have been handed out; otherwise the backend decides.
void AudioMixer::Retire(uint32_t slot, Voice& v) {
  if (v.state != State::Playing || !v.started || v.loop) return;
  const bool ended = positionsFromAdvance_ ? v.from + v.advanced >= v.clip->samples() : OnEnded(slot);
  if (ended) Halt(slot, v);
}

// May stop the voice, as it retires it first. The played count is not wrapped, so a looping clip
// of 44100 frames started at 40000 with 10000 played gives 50000 % 44100 = 5900.
int64_t AudioMixer::Position(uint32_t slot, Voice& v) {
  Retire(slot, v);
  if (!v.started) return v.cue;
  const int64_t length = v.clip->samples();
  const int64_t at = v.from + (positionsFromAdvance_ ? v.advanced : OnPlayed(slot));
  return v.loop ? at % length : std::min(at, length);
}

void AudioMixer::SetClip(VoiceId voice, std::shared_ptr<AudioClip> clip) {
  Voice* v = Find(voice);
  // Setting the clip the voice already has changes nothing, so it plays on undisturbed.
  if (!v || v->clip == clip) return;
  Halt(voice.slot, *v);
  v->clip = std::move(clip);
}

std::shared_ptr<AudioClip> AudioMixer::Clip(VoiceId voice) const {
  const Voice* v = Find(voice);
  return v ? v->clip : nullptr;
}

bool AudioMixer::Play(VoiceId voice) {
  Voice* v = Find(voice);
  if (!v) return false;
  Retire(voice.slot, *v);
  // Read before Halt, which would wipe both state and cue. Only a stopped voice uses its cue; a
  // paused one starts over from 0.
  const int64_t from = v->state == State::Stopped ? v->cue : 0;
  Halt(voice.slot, *v);
  if (!v->clip || v->clip->samples() == 0) return false;
  // Every sound starts here, whoever plays it: the one line a session's log
  // has for it.
  if (Log::Enabled(LogLevel::Debug)) {
    Log::Debug(Format("sound played: {0}{1}", {v->clip->name(), v->loop ? " (loop)" : ""}));
  }
  Start(voice.slot, *v, from);
  v->state = State::Playing;
  return true;
}

void AudioMixer::Pause(VoiceId voice) {
  Voice* v = Find(voice);
  if (!v) return;
  // Retired first so that a sound already over becomes stopped, not paused at its end.
  Retire(voice.slot, *v);
  if (v->state != State::Playing) return;
  OnPause(voice.slot);
  v->state = State::Paused;
}

void AudioMixer::UnPause(VoiceId voice) {
  Voice* v = Find(voice);
  if (!v || v->state != State::Paused) return;
  // No backend start is left when SetTime or SetLoop touched the voice during the pause; it then
  // starts afresh from the cue.
  if (v->started) {
    OnResume(voice.slot);
  } else {
    Start(voice.slot, *v, v->cue);
  }
  v->state = State::Playing;
}

void AudioMixer::Stop(VoiceId voice) {
  if (Voice* v = Find(voice)) Halt(voice.slot, *v);
}

void AudioMixer::SetVolume(VoiceId voice, float volume) {
  Voice* v = Find(voice);
  if (!v) return;
  // NaN is caught separately because clamp would let it through.
  v->volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  if (v->started) OnGain(voice.slot, Gain(*v));
}

float AudioMixer::Volume(VoiceId voice) const {
  const Voice* v = Find(voice);
  return v ? v->volume : 0.0f;
}

void AudioMixer::SetLoop(VoiceId voice, bool loop) {
  Voice* v = Find(voice);
  if (!v || v->loop == loop) return;
  if (v->state == State::Stopped || !v->started) {
    v->loop = loop;
    return;
  }
  // A backend fixes looping when it starts, so a playing voice is started
  // again where it is now, with the new mode.
  const int64_t at = Position(voice.slot, *v);
  if (v->state == State::Stopped) {
    v->loop = loop;
    return;
  }
  const State state = v->state;
  v->loop = loop;
  if (state == State::Paused) {
    // Calls OnHalt directly because Halt would also stop the voice and reset its cue, and the
    // pause must survive.
    OnHalt(voice.slot);
    v->started = false;
    v->cue = at;
  } else {
    Start(voice.slot, *v, at);
  }
}

bool AudioMixer::Loop(VoiceId voice) const {
  const Voice* v = Find(voice);
  return v && v->loop;
}

void AudioMixer::SetMute(VoiceId voice, bool mute) {
  Voice* v = Find(voice);
  if (!v || v->mute == mute) return;
  v->mute = mute;
  if (v->started) OnGain(voice.slot, Gain(*v));
}

bool AudioMixer::Mute(VoiceId voice) const {
  const Voice* v = Find(voice);
  return v && v->mute;
}

bool AudioMixer::IsPlaying(VoiceId voice) {
  Voice* v = Find(voice);
  if (!v) return false;
  Retire(voice.slot, *v);
  return v->state == State::Playing;
}

bool AudioMixer::IsPaused(VoiceId voice) {
  const Voice* v = Find(voice);
  return v && v->state == State::Paused;
}

double AudioMixer::Time(VoiceId voice) {
  Voice* v = Find(voice);
  if (!v || !v->clip) return 0.0;
  return static_cast<double>(Position(voice.slot, *v)) / v->clip->frequency();
}

void AudioMixer::SetTime(VoiceId voice, double seconds) {
  Voice* v = Find(voice);
  if (!v || !v->clip) return;
  Retire(voice.slot, *v);
  const int64_t length = v->clip->samples();
  const double frames = std::isnan(seconds) ? 0.0 : std::round(seconds * v->clip->frequency());
  // Clamped as a double, before the cast, so huge or infinite times cannot overflow the integer.
  // On a one-second clip, 0.5 gives frame 22050, -3 gives 0 and 9 gives 44100, the end.
  int64_t at = static_cast<int64_t>(std::clamp(frames, 0.0, static_cast<double>(length)));
  if (at == length) {
    if (!v->loop) {
      Halt(voice.slot, *v);
      return;
    }
    // The end of a loop is its beginning.
    at = 0;
  }
  switch (v->state) {
    case State::Stopped:
      v->cue = at;
      break;
    case State::Paused:
      if (v->started) OnHalt(voice.slot);
      v->started = false;
      v->cue = at;
      break;
    case State::Playing:
      Start(voice.slot, *v, at);
      break;
  }
}

void AudioMixer::SetMasterMute(bool mute) {
  if (masterMute_ == mute) return;
  masterMute_ = mute;
  if (shutDown_) return;
  // Voices without a start need no call, because Start passes the current gain when they begin.
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    if (slot.used && slot.voice.started) OnGain(i, Gain(slot.voice));
  }
}

void AudioMixer::Advance(double seconds) {
  if (shutDown_) return;
  // Negative, infinite and NaN durations count as no time, but ended voices are still retired
  // below.
  seconds = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
  OnAdvance(seconds);
  if (positionsFromAdvance_) {
    // Whole sample frames, the rest carried: 1/60 s is 735 frames, and a
    // hair short of it must not lose one (the null backend counts alike).
    const double exact = seconds * AudioClip::kFrequency + carry_;
    const double whole = std::floor(exact + 1e-6);
    // At 1/144 s a frame is worth 306.25 sample frames: three calls hand out 306 and the fourth
    // 307. The max keeps the carry from going negative when the tolerance has rounded up.
    carry_ = std::max(0.0, exact - whole);
    for (Slot& slot : slots_)
      if (slot.used && slot.voice.started && slot.voice.state == State::Playing)
        slot.voice.advanced += static_cast<int64_t>(whole);
  }
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].used) Retire(i, slots_[i].voice);
  }
}

void AudioMixer::Shutdown() {
  if (shutDown_) return;
  // Voices are halted while the backend is still open; the slots go only after it has closed.
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].used) Halt(i, slots_[i].voice);
  }
  OnShutdown();
  slots_.clear();
  free_.clear();
  live_ = 0;
  shutDown_ = true;
}

std::unique_ptr<AudioMixer> CreateAudioMixer(AudioBackend wanted) {
  if (wanted == AudioBackend::Sdl) {
    std::string error;
    if (auto mixer = SdlMixer::Create(SdlMixerOptions{}, &error)) return mixer;
    Log::Warning("audio: " + error + "; sounds are silent (null mixer)");
  } else {
    Log::Info("audio: null mixer (silent, positions on the engine clock)");
  }
  return std::make_unique<NullMixer>();
}

}  // namespace engine
