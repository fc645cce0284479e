// The base of the controls a child presses (Button, Toggle, Slider, Dropdown):
// interactable or not, and a look per state. The look is a colour tint of the
// target graphic faded between the state colours, or a sprite swap on the
// target image. States: Normal, Highlighted (mouse over), Pressed (held down
// with the pointer on it), Disabled (not interactable, or under a CanvasGroup
// that is not). Derived controls that override the pointer handlers call the
// base ones.
#pragma once

#include <memory>

#include "engine/ui/graphic.h"
#include "engine/ui/pointer_event_data.h"

namespace engine::ui {

class Image;

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
};

struct SpriteState {
  std::shared_ptr<Sprite> highlightedSprite;
  std::shared_ptr<Sprite> pressedSprite;
  std::shared_ptr<Sprite> selectedSprite;
  std::shared_ptr<Sprite> disabledSprite;
};

class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  enum class Transition { None, ColorTint, SpriteSwap };
  enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

  Selectable() : UIBehaviour(kSelectable) {}
  const char* TypeName() const override { return "Selectable"; }
  /// "interactable", "transition" (None / ColorTint / SpriteSwap), "targetGraphic" (a path),
  /// "colors" {normalColor, highlightedColor, pressedColor, selectedColor, disabledColor,
  /// colorMultiplier, fadeDuration}, "spriteState" {highlightedSprite, pressedSprite,
  /// selectedSprite, disabledSprite} (resource paths).
  void Deserialize(FieldReader& in) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  /// Interactable itself and allowed by the CanvasGroups above.
  bool IsInteractable() const;

  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  SpriteState spriteState;
  /// The graphic the look applies to; the object's own graphic when not set.
  Ref<Graphic> targetGraphic;
  /// The target graphic as an Image, or nullptr.
  Image* image() const;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;

  SelectionState currentSelectionState() const;
  /// Pressed look: held down with the pointer on it.
  bool IsPressed() const { return IsActive() && isPointerInside_ && isPointerDown_; }

 protected:
  /// Shows the look of a state, at once or with the colour fade.
  virtual void DoStateTransition(SelectionState state, bool instant);
  /// Works out the state and shows its look if it changed.
  void EvaluateAndTransition(bool instant = false);
  bool isPointerInside() const { return isPointerInside_; }
  bool isPointerDown() const { return isPointerDown_; }

 private:
  friend class CanvasFrame;
  SelectionState ComputeState(bool groupsAllow) const;
  void ShowState(SelectionState state, bool instant);
  /// Once a frame from the canvas walk, which knows the CanvasGroups above:
  /// picks up changes no event announced (a group turned interactable off).
  void RefreshFromWalk(bool groupsAllow);

  bool interactable_ = true;
  bool isPointerInside_ = false;
  bool isPointerDown_ = false;
  bool hasApplied_ = false;
  SelectionState applied_ = SelectionState::Normal;
};

}  // namespace engine::ui
