// Draws a picture in its rect without slicing or sprite semantics: a part of
// it (uvRect, normalised, origin bottom-left) stretched over the rect. For
// pictures made at run time on the CPU (video frames, the colouring board):
// changing the Sprite's pixels shows at the next draw. It can instead show what
// a camera draws into its target texture (a screen image of that camera).
#pragma once

#include <memory>
#include <string>

#include "engine/ui/graphic.h"

namespace engine::ui {

class RawImage : public Graphic {
 public:
  const char* TypeName() const override { return "RawImage"; }
  /// Graphic's fields and "texture" (a resource path), "uvRect" [x, y, width, height],
  /// "cameraTag" (see below).
  void Deserialize(FieldReader& in) override;

  std::shared_ptr<Sprite> texture;
  Rect uvRect{0, 0, 1, 1};
  /// When set, shows the target texture of the first enabled camera with this tag instead of
  /// `texture` (nothing while that camera draws to the screen).
  std::string cameraTag;

  void SetNativeSize() override;
  void Draw(UIDrawContext& context) override;
};

}  // namespace engine::ui
