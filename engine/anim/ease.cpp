/*
 * Eases tween progress with closed-form curves. Evaluate clamps its input and picks one formula in
 * a switch; the bounce and punch cases go through OutBounceOf and PunchWave. EaseFromName turns
 * text into an Ease by a linear search of a fixed table. The functions keep no state.
 */
#include "engine/anim/ease.h"

#include <array>
#include <cmath>
#include <utility>

#include "engine/core/math.h"

namespace engine {
namespace {

// Sets how far the Back curves overshoot: InBack dips to about -0.1 near t = 0.42 before rising to
// 1.
constexpr float kBack = 1.70158f;

// Four parabolas of equal steepness. As n equals d * d, the first reaches exactly 1 at t = 1 / d,
// and each later one starts and ends at 1.
float OutBounceOf(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// The size is written out: a row too many fails to compile, while one too few leaves an empty name
// mapped to Linear.
constexpr std::array<std::pair<std::string_view, Ease>, 18> kNames{{
    {"Linear", Ease::Linear},       {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine}, {"InQuad", Ease::InQuad},         {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic}, {"InBack", Ease::InBack},       {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack}, {"OutElastic", Ease::OutElastic}, {"InBounce", Ease::InBounce},
    {"OutBounce", Ease::OutBounce}, {"InOutBounce", Ease::InOutBounce}, {"Punch", Ease::Punch},
}};

}  // namespace

float Evaluate(Ease ease, float t) {
  t = Mathf::Clamp01(t);
  constexpr float pi = Mathf::PI;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * pi / 2);
    case Ease::OutSine:
      return std::sin(t * pi / 2);
    case Ease::InOutSine:
      return -(std::cos(pi * t) - 1) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    case Ease::InBack:
      return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + u * u * ((kBack + 1) * u + kBack);
    }
    case Ease::InOutBack: {
      constexpr float s = kBack * 1.525f;
      if (t < 0.5f) return (2 * t) * (2 * t) * ((s + 1) * 2 * t - s) / 2;
      float u = 2 * t - 2;
      return (u * u * ((s + 1) * u + s) + 2) / 2;
    }
    case Ease::OutElastic:
      // The formula gives about 1.0005 at t = 1, so the ends are returned exactly.
      if (t == 0 || t == 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * pi / 3)) + 1;
    case Ease::InBounce:
      return 1 - OutBounceOf(1 - t);
    case Ease::OutBounce:
      return OutBounceOf(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1 - OutBounceOf(1 - 2 * t)) / 2 : (1 + OutBounceOf(2 * t - 1)) / 2;
    case Ease::Punch:
      return PunchWave(t, 3, 1);
  }
  return t;
}

// With vibrato 3 and elasticity 0.5, t = 0.5 gives sin(1.5 pi) = -1, scaled to -0.5, then faded to
// -0.25.
float PunchWave(float t, int vibrato, float elasticity) {
  t = Mathf::Clamp01(t);
  if (vibrato < 1) vibrato = 1;
  float wave = std::sin(t * Mathf::PI * static_cast<float>(vibrato));
  if (wave < 0) wave *= Mathf::Clamp01(elasticity);
  return wave * (1 - t);
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (const auto& [n, e] : kNames)
    if (n == name) return e;
  return std::nullopt;
}

}  // namespace engine
