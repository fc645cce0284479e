// The screen-layout rule for the edge buttons. Home, previous, next, replay
// and settings sit at the sides of an activity's canvas (tagged "UICutoutLU"
// on the left, "UICutoutRD" on the right, moved inwards on screens with a
// cut-out), and the canvas width follows the screen: a height-matched canvas
// is 960 units wide at 4:3 and 1728 at 2.4:1. Anything centred at the top or
// bottom (a gauge, a score) must fit between the button columns, so on narrow
// screens it shrinks instead of sliding under a button.
//
// EdgeSafeFit on a centred element scales it about its pivot to fit between
// the widest of the columns of its canvas's edge buttons, on both sides so it
// stays centred. "extent" is its whole width in canvas units, parts that stick
// out of its rectangle included (0: its rectangle's width).
#pragma once

#include "engine/core/component.h"

namespace Quorbel::Dev {

/// Room kept between an edge button and a centred element, in canvas units.
inline constexpr float kEdgeGap = 16;

/// The scale that makes a centred element `extent` units wide fit on a canvas
/// `canvasWidth` units wide with an edge column `column` units wide on each
/// side: 1 when it fits, never more, and 0 when no room is left.
float FitBetweenEdgeColumns(float extent, float canvasWidth, float column);

class EdgeSafeFit : public engine::Component {
 public:
  const char* TypeName() const override { return "EdgeSafeFit"; }
  /// "extent" (a number of canvas units).
  void Deserialize(engine::FieldReader& in) override;
  void Start() override { Fit(); }
  /// Follows the window: a resize changes the canvas width and moves the buttons.
  void LateUpdate() override { Fit(); }

  float extent = 0;

 private:
  void Fit();
  float applied_ = -1;
};

}  // namespace Quorbel::Dev
