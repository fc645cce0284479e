// Keeps at most one of its toggles on.
#pragma once

#include <vector>

#include "engine/ui/ui_behaviour.h"

namespace engine::ui {

class Toggle;

class ToggleGroup : public UIBehaviour {
 public:
  ToggleGroup() : UIBehaviour(0) {}
  const char* TypeName() const override { return "ToggleGroup"; }
  /// "allowSwitchOff".
  void Deserialize(FieldReader& in) override;

  /// Whether a click may turn off the toggle that is on (leaving none on).
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  /// The toggles that are on (at most one once the group has settled).
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool sendCallback = true);
  const std::vector<Toggle*>& toggles() const { return toggles_; }

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  /// A member turned on: every other one turns off.
  void NotifyToggleOn(Toggle* t, bool sendCallback);
  std::vector<Toggle*> toggles_;
};

}  // namespace engine::ui
