// Draws a sprite in its rect, tinted by its colour; without a sprite it fills
// the rect with the colour. Simple stretches (or fits, with preserveAspect),
// Sliced keeps the sprite's border pixels unstretched, Filled shows a part of
// the sprite (a bar filled from one side, or a clock sweep) by fillAmount.
#pragma once

#include <memory>

#include "engine/ui/graphic.h"
#include "engine/ui/layout_element.h"

namespace engine::ui {

class Image : public Graphic, public ILayoutElement {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  /// Where a fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
  /// Radial360 0 bottom, 1 right, 2 top, 3 left.
  using FillOrigin = int;
  /// Sprite pixels at each edge that a sliced image does not stretch.
  struct Border {
    float left = 0, bottom = 0, right = 0, top = 0;
  };

  Image() : Graphic(kLayoutElement) {}
  const char* TypeName() const override { return "Image"; }
  /// Graphic's fields and "sprite" (a resource path), "imageType" (Simple / Sliced / Filled;
  /// "type" names the component), "preserveAspect", "fillCenter",
  /// "fillMethod", "fillOrigin", "fillAmount", "fillClockwise", "border" [left, bottom, right, top],
  /// "pixelsPerUnitMultiplier", "alphaHitTestMinimumThreshold".
  void Deserialize(FieldReader& in) override;
  ILayoutElement* layoutElement() override { return this; }

  std::shared_ptr<Sprite> sprite;
  /// Shown instead of `sprite` while set (a button's pressed or disabled look).
  std::shared_ptr<Sprite> overrideSprite;
  Type type = Type::Simple;
  bool preserveAspect = false;
  bool fillCenter = true;
  FillMethod fillMethod = FillMethod::Radial360;
  FillOrigin fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  Border border;
  float pixelsPerUnitMultiplier = 1;
  /// Presses on pixels with less alpha than this pass through (0: the whole rect takes them).
  float alphaHitTestMinimumThreshold = 0;

  /// The sprite drawn now: overrideSprite, else sprite.
  Sprite* activeSprite() const;
  /// The sprite's size in canvas units (pixels at 100 pixels per unit).
  Vector2 nativeSize() const;
  void SetNativeSize() override;
  void Draw(UIDrawContext& context) override;
  bool IsRaycastLocationValid(Vector2 localPoint) const override;

  float minWidth() const override { return 0; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1; }

 private:
  Rect DrawRect() const;
  void DrawSliced(UIDrawContext& context, Sprite* s, const Rect& r);
  void DrawFilled(UIDrawContext& context, Sprite* s, const Rect& r);
};

}  // namespace engine::ui
