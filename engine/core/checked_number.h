// Numbers from outside data narrowed to the type a field holds. A value that
// is not finite or does not fit gives nullopt, so that no reader converts it
// with undefined behaviour (1e30 into an int) or keeps an infinity that the
// next save cannot write; callers log and keep their default, or clamp.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace engine {

template <class To>
  requires std::integral<To> || std::floating_point<To>
std::optional<To> NarrowNumber(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  if constexpr (std::floating_point<To>) {
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<To>::max())) return std::nullopt;
    return static_cast<To>(value);
  } else {
    // A fraction is cut off as a conversion does; the whole part must fit.
    // 2^digits is exact in a double, so the bounds are compared exactly.
    const double whole = std::trunc(value);
    const double past = std::ldexp(1.0, std::numeric_limits<To>::digits);
    const double lowest = std::numeric_limits<To>::is_signed ? -past : 0.0;
    if (whole < lowest || whole >= past) return std::nullopt;
    return static_cast<To>(whole);
  }
}

template <class To, class From>
  requires std::integral<To> && std::integral<From>
std::optional<To> NarrowNumber(From value) {
  if (!std::in_range<To>(value)) return std::nullopt;
  return static_cast<To>(value);
}

/// A number as the log lines about refused values show it: short, with an
/// exponent when large ("2.5", "1e+30", "inf").
inline std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

}  // namespace engine
