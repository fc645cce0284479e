// Sets its canvas's scale factor: constant, from the screen size against a
// reference resolution (the app's 1560 x 720 by default), or from the screen's
// DPI. With MatchWidthOrHeight the factor blends the width and height ratios
// logarithmically: 0 follows the width, 1 the height.
#pragma once

#include "engine/ui/ui_behaviour.h"

namespace engine::ui {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public UIBehaviour {
 public:
  CanvasScaler() : UIBehaviour(kCanvasScaler) {}
  const char* TypeName() const override { return "CanvasScaler"; }
  /// "uiScaleMode", "scaleFactor", "referenceResolution", "screenMatchMode",
  /// "matchWidthOrHeight", "referencePixelsPerUnit", "fallbackScreenDPI", "defaultSpriteDPI".
  void Deserialize(FieldReader& in) override;
  void OnEnable() override;
  void OnDisable() override;

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  float scaleFactor = 1;  // ConstantPixelSize
  Vector2 referenceResolution{1560, 720};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;
  float referencePixelsPerUnit = 100;
  float fallbackScreenDPI = 96;
  float defaultSpriteDPI = 96;

  /// The factor for a screen (or camera viewport) of this size in pixels.
  float ComputeScaleFactor(Vector2 screenSize) const;
};

}  // namespace engine::ui
