/*
 * Lets the base button handle a pointer's entry or exit first and then sets the look at once, so
 * the state chosen here is the last one applied.
 */
#include "app/dev/ui_custom_button.h"

#include "engine/ui/image.h"

namespace Quorbel::Dev {

void UICustomButton::OnPointerEnter(engine::ui::PointerEventData& eventData) {
  if (!eventData.pointerPress) return;
  Button::OnPointerEnter(eventData);
  DoStateTransition(SelectionState::Pressed, true);
}

void UICustomButton::OnPointerExit(engine::ui::PointerEventData& eventData) {
  Button::OnPointerExit(eventData);
  DoStateTransition(SelectionState::Normal, true);
}

void UICustomButton::OnEventTriggerCallback() {
  if (engine::ui::Image* picture = image()) picture->SetNativeSize();
}

}  // namespace Quorbel::Dev
