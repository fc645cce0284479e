// A button: calls its onClick listeners when a press is released on it (not
// after a drag, not while it is not interactable). Optionally shrinks a little
// while held (pressScale below 1), which children notice more than a tint.
#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler {
 public:
  const char* TypeName() const override { return "Button"; }
  /// Selectable's fields and "pressScale".
  void Deserialize(FieldReader& in) override;
  void OnDisable() override;

  /// Bound from code: templates cannot name functions.
  UIEvent<> onClick;
  /// Scale while held down (1: no change).
  float pressScale = 1;

  /// Clicks from code, as a press would (nothing when not interactable).
  void Press();
  void OnPointerClick(PointerEventData& eventData) override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;

 private:
  void Unpunch();
  bool punched_ = false;
  Vector3 restScale_{1, 1, 1};
};

}  // namespace engine::ui
