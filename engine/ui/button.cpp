/*
 * Sends clicks from pointers and from code through one guarded call to onClick, and undoes the
 * shrink of a press on release or when the button is disabled.
 */
#include "engine/ui/button.h"

#include "engine/data/field_reader.h"

namespace engine::ui {

void Button::Deserialize(FieldReader& in) {
  Selectable::Deserialize(in);
  in.Read("pressScale", pressScale);
}

void Button::Press() {
  if (!IsActive() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) { Press(); }

void Button::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  // punched_ keeps a second press during a hold from saving the shrunk scale as the rest scale.
  if (pressScale != 1 && !punched_ && IsInteractable()) {
    punched_ = true;
    restScale_ = transform()->localScale();
    transform()->SetLocalScale(restScale_ * pressScale);
  }
}

void Button::OnPointerUp(PointerEventData& eventData) {
  Selectable::OnPointerUp(eventData);
  Unpunch();
}

void Button::OnDisable() {
  Selectable::OnDisable();
  Unpunch();
}

void Button::Unpunch() {
  if (!punched_) return;
  punched_ = false;
  transform()->SetLocalScale(restScale_);
}

}  // namespace engine::ui
