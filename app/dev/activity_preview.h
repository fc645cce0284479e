// A development preview of one activity without the scene flow's menu: the
// scene holds the two cameras and this component, which names the content
// ("games" and `contentsName`) and instantiates its "activity" and
// "<content>_ui" templates, as the activity scene's loader does. An activity's
// scenes/<Name>Preview.json needs nothing more (app/dev/README.md).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Quorbel::Dev {

class ActivityPreview : public engine::Component {
 public:
  const char* TypeName() const override { return "ActivityPreview"; }
  /// Template field: "contentsName", the content identifier.
  void Deserialize(engine::FieldReader& in) override;
  static void RegisterComponent();
  void Start() override;

  std::string contentsName;
  engine::Ref<engine::GameObject> currentActivity;
  engine::Ref<engine::GameObject> currentUI;
};

}  // namespace Quorbel::Dev
