/*
 * Turns pointer events and interactable settings into one look for a control. Event handlers set
 * two pointer flags and evaluate; the evaluation ranks the flags into a state, compares it with
 * the state last applied and shows a changed one through the virtual DoStateTransition. The canvas
 * walk enters the same comparison with a group answer it already has. Enabling and disabling reset
 * the flags and apply a look at once.
 */
#include "engine/ui/selectable.h"

#include "engine/data/field_reader.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_fields.h"

namespace engine::ui {

void Selectable::Deserialize(FieldReader& in) {
  in.Read("interactable", interactable_);
  ReadEnumName(in, "transition", transition, {"None", "ColorTint", "SpriteSwap"});
  in.Ref("targetGraphic", targetGraphic);
  FieldReader c = in.Child("colors");
  c.Read("normalColor", colors.normalColor);
  c.Read("highlightedColor", colors.highlightedColor);
  c.Read("pressedColor", colors.pressedColor);
  c.Read("selectedColor", colors.selectedColor);
  c.Read("disabledColor", colors.disabledColor);
  c.Read("colorMultiplier", colors.colorMultiplier);
  c.Read("fadeDuration", colors.fadeDuration);
  FieldReader sp = in.Child("spriteState");
  sp.Resource("highlightedSprite", spriteState.highlightedSprite);
  sp.Resource("pressedSprite", spriteState.pressedSprite);
  sp.Resource("selectedSprite", spriteState.selectedSprite);
  sp.Resource("disabledSprite", spriteState.disabledSprite);
}

void Selectable::Awake() {
  // A target read by Deserialize wins; the object's own graphic fills in when none was set.
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  isPointerDown_ = isPointerInside_ = false;
  // Forgetting the applied state makes the evaluation below show the look even when the state is
  // the same as before.
  hasApplied_ = false;
  EvaluateAndTransition(true);
}

void Selectable::OnDisable() {
  isPointerDown_ = isPointerInside_ = false;
  // Shown directly, because evaluating could give Disabled. It must be instant, since
  // DoStateTransition drops a faded change when the object is not active and enabled.
  ShowState(SelectionState::Normal, true);
}

void Selectable::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  EvaluateAndTransition();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(gameObject()); }

Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic.get()); }

Selectable::SelectionState Selectable::ComputeState(bool groupsAllow) const {
  // The order is the priority: Disabled hides a press, and a press hides the hover. A pointer held
  // down and moved off gives Normal, since IsPressed needs both flags; moving back on gives
  // Pressed again.
  if (!interactable_ || !groupsAllow) return SelectionState::Disabled;
  if (IsPressed()) return SelectionState::Pressed;
  if (isPointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Selectable::SelectionState Selectable::currentSelectionState() const {
  return ComputeState(CanvasGroup::AllowsInteraction(gameObject()));
}

void Selectable::ShowState(SelectionState state, bool instant) {
  // Recorded before the virtual call, so an evaluation made from inside an override compares with
  // the new state.
  hasApplied_ = true;
  applied_ = state;
  DoStateTransition(state, instant);
}

void Selectable::EvaluateAndTransition(bool instant) {
  if (!IsActive() && !instant) return;
  SelectionState state = currentSelectionState();
  if (hasApplied_ && state == applied_) return;
  ShowState(state, instant);
}

void Selectable::RefreshFromWalk(bool groupsAllow) {
  SelectionState state = ComputeState(groupsAllow);
  if (hasApplied_ && state == applied_) return;
  ShowState(state, false);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  if (!isActiveAndEnabled() && !instant) return;
  Graphic* g = targetGraphic.get();
  switch (transition) {
    case Transition::None:
      break;
    case Transition::ColorTint: {
      if (!g) break;
      Color c = state == SelectionState::Highlighted ? colors.highlightedColor
                : state == SelectionState::Pressed   ? colors.pressedColor
                : state == SelectionState::Selected  ? colors.selectedColor
                : state == SelectionState::Disabled  ? colors.disabledColor
                                                     : colors.normalColor;
      // The multiplier scales alpha too: with 2, the default disabled alpha of 0.5 becomes 1.
      Color m{c.r * colors.colorMultiplier, c.g * colors.colorMultiplier, c.b * colors.colorMultiplier,
              c.a * colors.colorMultiplier};
      g->CrossFadeColor(m, instant ? 0 : colors.fadeDuration, true, true);
      break;
    }
    case Transition::SpriteSwap: {
      Image* img = image();
      if (!img) break;
      // Normal clears the override, and so does a state whose sprite was not set.
      img->overrideSprite = state == SelectionState::Highlighted ? spriteState.highlightedSprite
                            : state == SelectionState::Pressed   ? spriteState.pressedSprite
                            : state == SelectionState::Selected  ? spriteState.selectedSprite
                            : state == SelectionState::Disabled  ? spriteState.disabledSprite
                                                                 : nullptr;
      break;
    }
  }
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  // A press is over the control even when a derived control ignored the enter
  // that came just before it (enter arrives before the press has a target).
  isPointerInside_ = true;
  isPointerDown_ = true;
  EvaluateAndTransition();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  // The inside flag stays, so a release over the control gives Highlighted and one outside it
  // gives Normal.
  isPointerDown_ = false;
  EvaluateAndTransition();
}

void Selectable::OnPointerEnter(PointerEventData& eventData) {
  isPointerInside_ = true;
  EvaluateAndTransition();
}

void Selectable::OnPointerExit(PointerEventData& eventData) {
  isPointerInside_ = false;
  EvaluateAndTransition();
}

}  // namespace engine::ui
