// A check box: a click flips isOn and calls onValueChanged; its graphic (the
// tick) shows while on. In a ToggleGroup at most one toggle is on, and, unless
// the group allows switching off, a click on the one that is on keeps it on.
#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  enum class ToggleTransition { None, Fade };

  const char* TypeName() const override { return "Toggle"; }
  /// Selectable's fields and "isOn", "graphic" (a path), "group" (a path), "toggleTransition".
  void Deserialize(FieldReader& in) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  bool isOn() const { return isOn_; }
  /// Sets the state; listeners hear of a change.
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);

  UIEvent<bool> onValueChanged;
  /// Shown while on (the tick).
  Ref<Graphic> graphic;
  ToggleTransition toggleTransition = ToggleTransition::Fade;

  void OnPointerClick(PointerEventData& eventData) override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void PlayEffect(bool instant);
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

}  // namespace engine::ui
