// Settings for a whole subtree: an alpha that multiplies every graphic below,
// whether its selectables can be used and its handlers get events
// (interactable), and whether its graphics are hit by presses (blocksRaycasts).
// Groups multiply and combine down the tree unless one ignores its parents.
#pragma once

#include "engine/ui/ui_behaviour.h"

namespace engine::ui {

class CanvasGroup : public UIBehaviour {
 public:
  CanvasGroup() : UIBehaviour(kCanvasGroup) {}
  const char* TypeName() const override { return "CanvasGroup"; }
  /// "alpha", "interactable", "blocksRaycasts", "ignoreParentGroups".
  void Deserialize(FieldReader& in) override;

  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  /// Whether the groups above an object (itself included) let it take events.
  static bool AllowsInteraction(const GameObject* object);
  /// Whether the groups above an object (itself included) let its graphics be hit.
  static bool AllowsRaycasts(const GameObject* object);
  /// The product of the group alphas above an object (itself included).
  static float EffectiveAlpha(const GameObject* object);
};

}  // namespace engine::ui
