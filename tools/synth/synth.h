// Renders a recipe into samples: every note of every track through its
// instrument, the instruments' filters and echoes, the room, then the shape
// of the whole sound: a loop has the sound that runs past its end folded back
// onto its start (so it joins without a click or a gap), a one-shot is trimmed
// of its silent tail and faded in and out; last, the peak is set.
#pragma once

#include <vector>

#include "recipe.h"

namespace synth {

struct Sound {
  int rate = 44100;
  int channels = 1;
  /// Interleaved when stereo, -1..1.
  std::vector<double> samples;

  size_t Frames() const { return samples.size() / static_cast<size_t>(channels); }
  double Seconds() const { return static_cast<double>(Frames()) / rate; }
};

struct Level {
  double peakDb = -200;
  double rmsDb = -200;
};

Sound Render(const Recipe& recipe);
Level Measure(const Sound& sound);

}  // namespace synth
