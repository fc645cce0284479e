// A button that shows its pressed look while a finger that pressed it is on
// it, and nothing while a pointer merely passes over (a mouse hovering on a
// desktop, a finger that went down elsewhere): a child sees the button go
// down under the finger and come back up the moment the finger slides off.
#pragma once

#include "engine/ui/button.h"

namespace Quorbel::Dev {

class UICustomButton : public engine::ui::Button {
 public:
  const char* TypeName() const override { return "UICustomButton"; }

  void OnPointerEnter(engine::ui::PointerEventData& eventData) override;
  void OnPointerExit(engine::ui::PointerEventData& eventData) override;

  /// Sizes the button's image to its sprite's own size.
  void OnEventTriggerCallback();
  /// Nothing: the toolkit's own pointer handlers do the work.
  void CreateEventTrigger() {}
};

}  // namespace Quorbel::Dev
