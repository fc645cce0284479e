// A viewing scene's stand-in for the intro's first-run step: when the stored
// consent is missing it opens the consent popup and writes what happens to
// the log, so scripted sessions and screenshots can show the popup on its own.
#pragma once

#include "engine/core/component.h"

namespace Quorbel::Util {

class PolicyPreview : public engine::Component {
 public:
  const char* TypeName() const override { return "PolicyPreview"; }
  void Start() override;
};

}  // namespace Quorbel::Util
