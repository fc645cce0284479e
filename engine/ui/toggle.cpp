/*
 * Keeps a toggle's state, its tick and its group membership in step. Clicks and both public
 * setters end in Set, where the group may correct the new state before the tick changes and
 * listeners are called. Enabling puts the toggle on its group's list and disabling takes it off,
 * so the group only weighs toggles that are in use.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/data/field_reader.h"
#include "engine/ui/toggle_group.h"
#include "engine/ui/ui_fields.h"

namespace engine::ui {

void Toggle::Deserialize(FieldReader& in) {
  Selectable::Deserialize(in);
  // Written straight to the field: loading calls no listener and leaves the group alone until
  // OnEnable.
  in.Read("isOn", isOn_);
  in.Ref("graphic", graphic);
  in.Ref("group", group_);
  ReadEnumName(in, "toggleTransition", toggleTransition, {"None", "Fade"});
}

void Toggle::Awake() {
  Selectable::Awake();
  PlayEffect(true);
}

// Code that builds a toggle sets its graphic after Awake: show the state again before the first frame.
void Toggle::Start() { PlayEffect(true); }

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.get()) {
    g->Register(this);
    // Toggles displaced here go off silently; in SetGroup their listeners are told.
    if (isOn_ && g->isActiveAndEnabled()) g->NotifyToggleOn(this, false);
  }
  PlayEffect(true);
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group_.get()) g->Unregister(this);
  Selectable::OnDisable();
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.get()) g->Unregister(this);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get()) old->Unregister(this);
  group_ = group;
  if (group && IsActive()) {
    group->Register(this);
    if (isOn_ && group->isActiveAndEnabled()) group->NotifyToggleOn(this, true);
  }
}

// With A on in a group, turning B on switches A off first, so A's listeners hear false before B's
// hear true.
void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  isOn_ = on;
  ToggleGroup* g = group_.get();
  if (g && g->isActiveAndEnabled() && IsActive()) {
    // A group that may not be empty keeps its last toggle on.
    if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      // When `on` is false this undoes the switch-off, and the mismatch with `on` below keeps
      // listeners from being called.
      isOn_ = true;
      g->NotifyToggleOn(this, notify);
    }
  }
  PlayEffect(toggleTransition == ToggleTransition::None);
  if (notify && isOn_ == on) onValueChanged.Invoke(isOn_);
}

void Toggle::PlayEffect(bool instant) {
  if (Graphic* g = graphic.get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (!IsActive() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

}  // namespace engine::ui
