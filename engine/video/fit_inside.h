// Keeps a video's picture at its proportions inside the room its parent
// gives, as large as fits, for the players that show one on a RawImage.
#pragma once

#include "engine/core/math.h"

namespace engine {

namespace ui {
class RawImage;
}

/// Sizes `target` to the largest `width` by `height` shape inside its parent
/// rect and places it at `anchor` (a fraction of the parent: (0.5, 0.5) in
/// the middle, (0.5, 0) at the bottom with the room left above it). Nothing
/// happens without a parent rect, with an empty one or an empty picture.
void FitInsideParent(ui::RawImage& target, int width, int height, Vector2 anchor);

}  // namespace engine
