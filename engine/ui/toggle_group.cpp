/*
 * Holds the list of member toggles and turns the others off when one goes on. Toggle::Set calls
 * NotifyToggleOn, which calls Set(false) on the other members; those nested calls come back to
 * this group, so allowSwitchOff is raised for their duration.
 */
#include "engine/ui/toggle_group.h"

#include <algorithm>

#include "engine/data/field_reader.h"
#include "engine/ui/toggle.h"

namespace engine::ui {

void ToggleGroup::Deserialize(FieldReader& in) { in.Read("allowSwitchOff", allowSwitchOff); }

void ToggleGroup::Register(Toggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) { std::erase(toggles_, t); }

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : toggles_)
    if (t->isOn()) out.push_back(t);
  return out;
}

// Without lifting allowSwitchOff, the last toggle to go off would find none on and switch itself
// back on.
void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  bool old = allowSwitchOff;
  allowSwitchOff = true;
  // A copy, because listeners called from Set may register or unregister toggles and so change
  // toggles_ during the loop.
  std::vector<Toggle*> list = toggles_;
  for (Toggle* t : list) t->Set(false, sendCallback);
  allowSwitchOff = old;
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool sendCallback) {
  std::vector<Toggle*> list = toggles_;
  bool old = allowSwitchOff;
  allowSwitchOff = true;  // the others may all go off: one is on
  for (Toggle* t : list)
    if (t != on) t->Set(false, sendCallback);
  allowSwitchOff = old;
}

}  // namespace engine::ui
