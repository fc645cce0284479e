// The screen-layout rule for the edge buttons. Home, previous, next, replay
// and settings sit in a column at each side of an activity's canvas; the
// canvas keeps its reference height (720 units) and its width follows the
// screen, from 960 units at 4:3 to 1728 at 2.4:1. Anything centred between
// the columns (a gauge, a score) must fit in what is left, so at narrow
// screens it shrinks instead of sliding under a button.
//
// EdgeSafeFit on a centred element scales it about its pivot to fit:
// "extent" is its whole width in canvas units, parts that stick out of its
// rectangle included (0: its rectangle's width).
#pragma once

#include "engine/core/component.h"

namespace Quorbel::Dev {

/// The width of each edge column in canvas units: the 24-unit margin, the
/// 140-unit home button and a 16-unit gap.
inline constexpr float kEdgeColumnWidth = 180;

/// The scale that makes a centred element `extent` units wide fit between the
/// edge columns of a canvas `canvasWidth` units wide: 1 when it fits, never
/// more than 1, and 0 for a canvas with no room at all.
float FitBetweenEdgeColumns(float extent, float canvasWidth);

class EdgeSafeFit : public engine::Component {
 public:
  const char* TypeName() const override { return "EdgeSafeFit"; }
  /// "extent" (a number of canvas units).
  void Deserialize(engine::FieldReader& in) override;
  void Start() override { Fit(); }
  /// Follows the window: a resize changes the canvas width.
  void LateUpdate() override { Fit(); }

  float extent = 0;

 private:
  void Fit();
  float applied_ = -1;
};

}  // namespace Quorbel::Dev
