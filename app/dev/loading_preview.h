// A viewing scene's loading screen, held up as a load that never ends would hold it: its mascot,
// bubbles and dots play, wind down once nobody has touched the app for 20 s and play on at the
// next touch, so screenshots and scripted sessions can show the screen and its idle behaviour.
#pragma once

#include "engine/core/component.h"

namespace Quorbel::Dev {

class LoadingPreview : public engine::Component {
 public:
  const char* TypeName() const override { return "LoadingPreview"; }
  static void RegisterComponent();
  void Start() override;
};

}  // namespace Quorbel::Dev
