// Where the parts of an alert go on a screen: a panel sized to its wrapped
// texts, centred, with big buttons along its bottom. Sizes are chosen at the
// reference screen 1560 x 720 and scaled with the window (OverlayScale).
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/text_rasterizer.h"

namespace engine {

struct DialogLayout {
  float scale = 1;
  Rect panel;                 ///< window pixels, origin top-left
  float cornerRadius = 0;
  Rect title;                 ///< the title's box (empty height when there is no title)
  Rect message;               ///< the message's box; a message taller than the screen allows is clipped to it
  std::vector<Rect> buttons;  ///< by button index; zero size for a button without a label (not shown)
  float buttonRadius = 0;
  TextStyle titleStyle;
  TextStyle messageStyle;
  TextStyle buttonStyle;
};

/// Button height at the reference screen, in pixels; at least 64 so a child's or a
/// parent's finger finds it.
inline constexpr float kDialogButtonHeight = 88;

/// Lays out an alert for a screen of width x height pixels. Two buttons sit side by
/// side with the second (negative) one on the left, as phones place them.
DialogLayout LayoutDialog(TextRasterizer& text, int width, int height, const std::string& title,
                          const std::string& message, const std::vector<std::string>& buttons,
                          const std::string& language);

}  // namespace engine
