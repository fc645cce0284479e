// Whether a UI object is seen whole: the check behind the scripted-session
// command "uncovered", which guards that edge buttons (home, previous, next,
// replay, settings) stay clear of the rest of the UI at every screen size.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/canvas_frame.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

/// The share of an object's box that other UI may overlap or the screen edge may cut before it
/// counts (a drawing's soft shadow or transparent margin).
inline constexpr float kCoverTolerance = 0.02f;

/// Empty when `object`'s graphic is drawn, lies on the screen and no graphic drawn above it
/// (other than its own children, or a layer over the whole screen such as a popup's shade)
/// overlaps more than kCoverTolerance of its box; otherwise what is wrong, naming the cover.
/// `drawn` is the frame's list, bottom first; the screen is screenW x screenH pixels.
std::string CoverFault(const GameObject& object, const std::vector<DrawnBox>& drawn, float screenW, float screenH);

/// The same on the current UI frame; installed by UI::Install as the script player's check.
std::string CoverFaultNow(GameObject& object);

}  // namespace engine::ui
