// Easing curves of tweens: each maps a pass's linear progress t in [0, 1] to
// the share of the way from the start value to the end value. Every curve
// starts at 0 and ends at 1, except Punch, which swings out toward the end
// value and settles back at the start (0 at both ends).
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  InOutBack,
  OutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
  Punch,
};

/// The eased share for progress t (clamped to [0, 1]).
float Evaluate(Ease ease, float t);
/// The curve with this name ("OutQuad", case as written), for data files.
std::optional<Ease> EaseFromName(std::string_view name);

/// A decaying swing used by punch tweens: 0 at both ends, `vibrato` half
/// swings, the swings back past 0 scaled by `elasticity` (0: never past the
/// start, 1: as far past as toward).
float PunchWave(float t, int vibrato, float elasticity);

}  // namespace engine
