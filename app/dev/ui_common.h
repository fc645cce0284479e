// Wires the buttons every activity overlay carries: "btn_home" goes back to
// the menu through the scene controller; "btn_prev" and "btn_next", when both
// are there, step the activity loader through the activity's variants. Each
// click plays the common button sound first.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Quorbel::Dev {

class QBActivityLoader;

class UICommon : public engine::Component {
 public:
  const char* TypeName() const override { return "UICommon"; }
  void Awake() override;

 private:
  static void PlayButtonSound();
  engine::Ref<QBActivityLoader> loader_;
};

}  // namespace Quorbel::Dev
