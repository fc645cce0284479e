// Clipping: everything below a Mask or a RectMask2D is drawn (and takes
// presses) only inside its rect. Rects are clipped on the screen as
// axis-aligned boxes, which is exact for unrotated UI. A Mask draws its own
// graphic unless showMaskGraphic is off; a RectMask2D needs no graphic.
#pragma once

#include "engine/ui/ui_behaviour.h"

namespace engine::ui {

class Mask : public UIBehaviour {
 public:
  Mask() : UIBehaviour(kMask) {}
  const char* TypeName() const override { return "Mask"; }
  /// "showMaskGraphic".
  void Deserialize(FieldReader& in) override;
  bool showMaskGraphic = true;
};

class RectMask2D : public UIBehaviour {
 public:
  RectMask2D() : UIBehaviour(kMask) {}
  const char* TypeName() const override { return "RectMask2D"; }
};

}  // namespace engine::ui
