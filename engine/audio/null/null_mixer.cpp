#include "engine/audio/null/null_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void NullMixer::OnStart(uint32_t slot, const AudioClip& clip, int64_t fromFrame, bool loop, float gain) {
  Channel& c = channels_[slot];
  c = Channel{};
  c.running = true;
  c.loop = loop;
  c.remaining = clip.samples() - fromFrame;
}

bool NullMixer::OnEnded(uint32_t slot) {
  const Channel& c = channels_[slot];
  return c.running && !c.loop && c.played >= c.remaining;
}

void NullMixer::OnAdvance(double seconds) {
  const double exact = seconds * AudioClip::kFrequency + carry_;
  // A frame time taken as the difference of two clock readings can fall a hair
  // short of a whole number of samples (1/60 s is 735); without the tolerance
  // such a step would lose a sample and a clip would end a frame late.
  const double whole = std::floor(exact + 1e-6);
  carry_ = std::max(0.0, exact - whole);
  const auto frames = static_cast<int64_t>(whole);
  if (frames <= 0) return;
  for (Channel& c : channels_) {
    if (!c.running || c.paused) continue;
    c.played = c.loop ? c.played + frames : std::min(c.played + frames, c.remaining);
  }
}

}  // namespace engine
