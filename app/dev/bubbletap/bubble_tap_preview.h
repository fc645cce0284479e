// A development preview without the scene flow's menu: the scene holds the
// two cameras and this component, which names the content ("games" and
// `contentsName`) and instantiates its "activity" and "<content>_ui"
// templates, as the activity scene's loader does. Bubble tap's and card
// flip's preview scenes both use it.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Quorbel::Dev {

class BubbleTapPreview : public engine::Component {
 public:
  const char* TypeName() const override { return "BubbleTapPreview"; }
  /// Template field: "contentsName" (default "bubbletap").
  void Deserialize(engine::FieldReader& in) override;
  static void RegisterComponent();
  void Start() override;

  std::string contentsName = "bubbletap";
  engine::Ref<engine::GameObject> currentActivity;
  engine::Ref<engine::GameObject> currentUI;
};

}  // namespace Quorbel::Dev
