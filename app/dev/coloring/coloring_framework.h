// The colouring book's controller: loads the canvas once per visit (touches
// banned meanwhile), keeps touches that begin on the overlay's buttons away
// from the canvas, and switches boards (the overlay's previous and next go
// through the activity loader, which wraps around nIncludeContentsCount).
// The colouring book has no rounds and no ending.
#pragma once

#include "app/dev/tidelet_base_framework.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Quorbel::Dev {

class ColoringMakeRenderTexture;

class ColoringFramework : public TideletBaseFramework {
 public:
  const char* TypeName() const override { return "ColoringFramework"; }
  static void RegisterComponent();

  /// Base creation; the stored board; one touch at a time.
  void Awake() override;
  /// Base start (music), then the canvas's first load with touches banned.
  void Start() override;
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
};

/// Registers the colouring book's components.
void RegisterColoringComponents();

}  // namespace Quorbel::Dev
