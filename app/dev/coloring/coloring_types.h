// The colouring book's tool kinds and the record that describes one tool.
// A tool kind is also the sound-list entry that plays while it paints.
#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/render/scene/sprite.h"

namespace Quorbel::Dev {

enum class ColoringTypes : int {
  COLOR = 0,    ///< a crayon: one flat colour, or the board's reference colouring
  ERASE = 1,    ///< the eraser: paints opaque white
  GLITTER = 2,  ///< paints a glitter texture
  PATTERN = 3,  ///< paints a pattern texture
};

/// One tool, copied by value; the textures are shared, read-only pictures.
struct ColoringToolData {
  /// The stamp: a brush pixel with alpha above 0 is part of it.
  std::shared_ptr<engine::Sprite> brushTexture;
  /// The colour source, tiled over the canvas from canvas pixel (0, 0); none for a flat colour.
  std::shared_ptr<engine::Sprite> srcTexture;
  /// The flat colour when there is no source.
  engine::Color srcColor{0, 0, 0, 0};
  ColoringTypes coloringType = ColoringTypes::COLOR;
};

}  // namespace Quorbel::Dev
