// Bread catch's screen overlay (the "bread_ui" template): the gauge slider
// "gage", which the gauge property moves, and the replay button
// "btn_replay", hidden until the ending.
#pragma once

#include "app/dev/ui_activity_base.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"

namespace Quorbel::Dev {

class UIBread : public UIActivityBase {
 public:
  const char* TypeName() const override { return "UIBread"; }
  static void RegisterComponent();

  /// The base overlay set-up (which calls InitUI), then the gauge slider.
  void Awake() override;
  /// The base InitUI, then binds the replay button to reload this activity and hides it.
  void InitUI() override;
  /// Hides the gauge and shows the replay button.
  void ReciveEndGameSignal();

  engine::Ref<engine::ui::Button> btnReplay;
  /// Class-wide, so that the gauge property reaches it.
  static engine::Ref<engine::ui::Slider> gageSlider;

 private:
  static const bool registered;
};

}  // namespace Quorbel::Dev
