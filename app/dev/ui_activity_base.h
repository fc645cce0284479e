// The base of every activity's screen overlay (the content's "_ui"
// template, on its root canvas object): at creation it gives the canvas the
// UI camera and moves the edge buttons clear of screen cut-outs and the
// navigation bar, then calls the two hooks derived overlays fill in.
//
// Edge buttons are found by tag: "UICutoutLU" for those anchored on the left
// (moved right), "UICutoutRD" for those anchored on the right (moved left).
//
// The navigation bar height comes from the platform's application service
// (on a desktop QBDesktopApplication, which reports none). On a desktop,
// TIDELET_SAFE_AREA_OFFSET=<pixels> pretends a navigation bar that gives that
// offset, to try the layout.
#pragma once

#include <functional>

#include "engine/core/component.h"

namespace Quorbel::Dev {

class UIActivityBase : public engine::Component {
 public:
  const char* TypeName() const override { return "UIActivityBase"; }

  /// Works out fSafeAreaOffset, then InitUI().
  void Awake() override;

  /// Canvas camera, edge buttons, then InitUIObj() and BindBtnCallback().
  /// Derived overlays that extend it call this one first.
  virtual void InitUI();
  /// Finds the overlay's own objects; the base has none.
  virtual void InitUIObj() {}
  /// Binds the overlay's own buttons; the base has none.
  virtual void BindBtnCallback() {}

  /// The larger of a quarter of the width the safe area lacks and half the
  /// navigation bar height, in screen pixels.
  static float SafeAreaOffset(float screenWidth, float safeAreaWidth, int softNaviHeight);

  /// The software navigation bar's height in pixels, as the application
  /// service reports it. Tests replace the source; an empty one restores it.
  static int SoftNaviHeight();
  static void SetSoftNaviHeightSource(std::function<int()> source);

  /// Horizontal shift applied to the edge buttons, pixels.
  float fSafeAreaOffset = 0;

 private:
  static const bool registered;
};

}  // namespace Quorbel::Dev
