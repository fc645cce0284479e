// A canvas: the root of a tree of UI objects and how it reaches the screen.
// ScreenSpaceOverlay draws above everything in screen pixels; ScreenSpaceCamera
// places the canvas in front of its world camera and draws after that camera's
// world sprites (without a camera it behaves as an overlay); WorldSpace leaves
// the canvas where it is and draws it through its camera (or the main one).
// A root canvas's rect is sized to the screen (or the camera's viewport)
// divided by its scale factor, which a CanvasScaler on the same object sets.
// A canvas below another is a plain group unless it overrides sorting, in
// which case it sorts by its own sortingOrder (drop-down lists use this).
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/scene/camera.h"
#include "engine/ui/ui_behaviour.h"

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class CanvasScaler;

class Canvas : public UIBehaviour {
 public:
  Canvas() : UIBehaviour(kCanvas) {}
  const char* TypeName() const override { return "Canvas"; }
  /// "renderMode" (name), "sortingOrder", "planeDistance", "overrideSorting",
  /// "worldCamera" (a path in the same file; usually assigned from code), "worldCameraName"
  /// (a scene object's name, for templates whose camera is in the scene).
  void Deserialize(FieldReader& in) override;
  void OnEnable() override;
  void OnDisable() override;

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  /// Taken as worldCamera when the canvas is enabled without one: the camera on the scene
  /// object of this name.
  std::string worldCameraName;
  int sortingOrder = 0;
  /// World units in front of the camera (ScreenSpaceCamera).
  float planeDistance = 100;
  /// A nested canvas sorts by its own order instead of drawing with its parent.
  bool overrideSorting = false;

  bool isRootCanvas() const;
  /// The outermost canvas above (or this one).
  Canvas* rootCanvas() const;
  /// Whether it sorts on its own: a root canvas, or a nested one that overrides sorting.
  bool sortsOnItsOwn() const { return isRootCanvas() || overrideSorting; }
  /// Screen pixels per canvas unit (the root's; a nested canvas reports its root's).
  float scaleFactor() const;
  /// The scale factor used without a CanvasScaler (1 by default).
  void SetScaleFactor(float f) { scaleFactor_ = f > 1e-4f ? f : 1e-4f; }

  /// The camera through which the canvas reaches the screen; nullptr draws as an overlay.
  Camera* mappingCamera() const;
  bool drawsAsOverlay() const { return mappingCamera() == nullptr; }
  /// World point to screen pixels (origin bottom-left).
  Vector2 WorldToScreenPoint(Vector3 world) const;
  /// Screen pixels to the world point on the plane z = worldZ.
  Vector3 ScreenToWorldPoint(Vector2 screen, float worldZ) const;

  /// Sizes and places a root canvas for the current screen (the UI system calls
  /// it every frame; creation calls it so Awake hooks see the final size).
  void UpdateRootTransform();

  /// Every enabled canvas, in the order they were enabled.
  static const std::vector<Canvas*>& allCanvases();
  /// Computes layouts and brings every root canvas up to date now.
  static void ForceUpdateCanvases();

 private:
  friend class CanvasScaler;
  float scaleFactor_ = 1;
  CanvasScaler* scaler_ = nullptr;
};

}  // namespace engine::ui
