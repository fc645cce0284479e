// Draws a picture in its rect without slicing or sprite semantics: a part of
// it (uvRect, normalised, origin bottom-left) stretched over the rect. For
// pictures made at run time on the CPU (video frames, the colouring board):
// changing the Sprite's pixels shows at the next draw.
#pragma once

#include <memory>

#include "engine/ui/graphic.h"

namespace engine::ui {

class RawImage : public Graphic {
 public:
  const char* TypeName() const override { return "RawImage"; }
  /// Graphic's fields and "texture" (a resource path), "uvRect" [x, y, width, height].
  void Deserialize(FieldReader& in) override;

  std::shared_ptr<Sprite> texture;
  Rect uvRect{0, 0, 1, 1};

  void SetNativeSize() override;
  void Draw(UIDrawContext& context) override;
};

}  // namespace engine::ui
