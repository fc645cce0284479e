// The colouring book's controller: loads the canvas once per visit (touches
// banned meanwhile), keeps touches that begin on the overlay's buttons away
// from the canvas, and switches boards (the overlay's previous and next go
// through the activity loader, which wraps around nIncludeContentsCount).
// The colouring book has no rounds and no ending.
//
// The main camera draws the board into a screen-sized render target (the
// gallery save reads the photo from it); the template's "ColoringScreen"
// image shows that target on the screen below the overlay. When the window
// changes size the target is made again at the new size, so the screen and
// the photo always show the board as laid out for the window now.
#pragma once

#include <memory>

#include "app/dev/tidelet_base_framework.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class RenderTexture;
}

namespace Quorbel::Dev {

class ColoringMakeRenderTexture;

class ColoringFramework : public TideletBaseFramework {
 public:
  const char* TypeName() const override { return "ColoringFramework"; }
  static void RegisterComponent();

  /// Base creation; the stored board; one touch at a time.
  void Awake() override;
  /// Base start (music), then the canvas's first load with touches banned, and the main
  /// camera directed into a screen-sized render target.
  void Start() override;
  /// Makes the render target again when the screen changed size, then the base's touches.
  void Update() override;
  /// Releases the render target and takes it off the main camera.
  void OnDestroy() override;
  void TouchBeginAction(const engine::Touch& touch) override;
  void TouchDragAction(const engine::Touch& touch) override;
  void TouchEndAction(const engine::Touch& touch) override;
  /// Stores the board; after the first load, writes the old board and loads the new one.
  void LoadResoures(int index) override;
  void InitGame() override {}

  engine::Ref<ColoringMakeRenderTexture> renderTarget;
  bool isTouchUI = false;
  bool isFirstLoad = false;
  engine::RoutineHandle corResLoad;

 private:
  engine::Routine CorFirstLoad();
  /// A screen-sized render target, made the main camera's target.
  void DirectMainCameraIntoTarget();

  std::shared_ptr<engine::RenderTexture> screenTarget_;
};

/// Registers the colouring book's components.
void RegisterColoringComponents();

}  // namespace Quorbel::Dev
