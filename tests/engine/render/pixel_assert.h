// Pixel comparisons for the render tests, with readable failure messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "engine/render/image.h"

namespace engine {

inline void PrintTo(const Rgba8& p, std::ostream* os) {
  *os << "rgba(" << int{p.r} << ", " << int{p.g} << ", " << int{p.b} << ", " << int{p.a} << ")";
}

namespace test {

/// Whether every channel of `actual` is within `tolerance` of `expected`.
inline ::testing::AssertionResult PixelNear(Rgba8 actual, Rgba8 expected, int tolerance = 0) {
  auto off = [&](uint8_t a, uint8_t e) { return std::abs(int{a} - int{e}) > tolerance; };
  if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
      off(actual.a, expected.a)) {
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not within " << tolerance
                                         << " of " << ::testing::PrintToString(expected);
  }
  return ::testing::AssertionSuccess();
}

inline constexpr Rgba8 kRed{255, 0, 0, 255};
inline constexpr Rgba8 kGreen{0, 255, 0, 255};
inline constexpr Rgba8 kBlue{0, 0, 255, 255};
inline constexpr Rgba8 kWhite{255, 255, 255, 255};
inline constexpr Rgba8 kBlack{0, 0, 0, 255};

}  // namespace test
}  // namespace engine
