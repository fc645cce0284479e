// Keeps the whole board clear of the overlay's buttons at every screen shape.
// The board is laid out for a wide screen (1560 x 720 and wider, where it sits
// between the side buttons and above the toolbar); on narrower screens (16:10,
// 4:3) the side buttons and the save and clear buttons would cover its edges,
// where a touch lands on a button instead of the board. This component zooms
// the main camera out just enough, and moves it up or down, that the board's
// box lies between the listed UI objects, never larger than laid out. Zooming
// the camera leaves the board's own geometry (100 canvas pixels per world unit)
// untouched, so a touch still maps to the same canvas pixel through the camera.
//
// It sits on the activity template with "board" (the object whose 2D box
// collider is the paintable board) and "avoid" (the names of the overlay's
// objects to keep clear of), and follows window resizes. While the overlay is
// hidden (during a stroke or a clear) the last fit stays.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Quorbel::Dev {

/// Where the board goes: its scale against the laid-out size (at most 1) and the screen y of
/// its centre, in pixels from the bottom.
struct BoardPlacement {
  float scale = 1;
  float centreY = 0;
  bool fits = true;  ///< false: even the smallest tried scale touches a cover
};

/// The largest scale (at most 1) of `board` (its screen box as laid out, origin bottom-left),
/// kept at its centre x and moved vertically as little as needed, whose box lies on a
/// `screen`-sized screen and overlaps none of `covers` (screen boxes); edges may touch.
BoardPlacement FitBoardBetween(engine::Rect board, const std::vector<engine::Rect>& covers, engine::Vector2 screen);

class ColoringBoardFit : public engine::Component {
 public:
  const char* TypeName() const override { return "ColoringBoardFit"; }
  static void RegisterComponent();
  /// "board" (an object name), "avoid" (object names), "gap" (canvas units around each).
  void Deserialize(engine::FieldReader& in) override;
  void Start() override;
  void LateUpdate() override;
  /// Gives the main camera its own size and place back.
  void OnDestroy() override;

  std::string board = "ColoringCanvas";
  std::vector<std::string> avoid;
  float gap = 4;

  /// The last placement applied (tests).
  const BoardPlacement& placement() const { return placement_; }

 private:
  void Fit();

  bool captured_ = false;
  float designSize_ = 5;
  engine::Vector3 designPosition_;
  BoardPlacement placement_;
};

}  // namespace Quorbel::Dev
