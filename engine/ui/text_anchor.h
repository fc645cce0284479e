// Where content sits in a rectangle: nine anchors, rows from the top.
#pragma once

#include <string_view>

namespace engine::ui {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

/// The names of TextAnchor in order, for template fields.
inline constexpr std::string_view kTextAnchorNames[] = {"UpperLeft",   "UpperCenter", "UpperRight",
                                                        "MiddleLeft",  "MiddleCenter", "MiddleRight",
                                                        "LowerLeft",   "LowerCenter", "LowerRight"};

/// Horizontal placement: 0 left, 0.5 centre, 1 right.
inline float HorizontalFraction(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
/// Vertical placement from the top: 0 top, 0.5 middle, 1 bottom.
inline float VerticalFractionFromTop(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

}  // namespace engine::ui
