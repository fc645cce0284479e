// Sizes its own rect to what its content asks for: the minimum or preferred
// size reported by the object's layout group, text or image, per axis.
#pragma once

#include "engine/ui/ui_behaviour.h"

namespace engine::ui {

class ContentSizeFitter : public UIBehaviour, public ILayoutController {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };

  ContentSizeFitter() : UIBehaviour(kLayoutSelf) {}
  const char* TypeName() const override { return "ContentSizeFitter"; }
  /// "horizontalFit", "verticalFit" (names).
  void Deserialize(FieldReader& in) override;

  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  ILayoutController* layoutController() override { return this; }
  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }

 private:
  void Fit(int axis);
};

}  // namespace engine::ui
