// A development preview of bread catch without the scene flow: the scene
// "BreadPreview" holds the two cameras and this component, which names the
// content ("games" / "bread") and instantiates the content's "activity" and
// "bread_ui" templates under its object, as the activity scene's loader does.
//
// "draws" fixes the spawner's draws so that a scripted run reaches an ending
// the same way every time: "special" rains special bread in every lane,
// "none" lets nothing fall; empty (the default) keeps them random.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Quorbel::Dev {

class BreadPreview : public engine::Component {
 public:
  const char* TypeName() const override { return "BreadPreview"; }
  static void RegisterComponent();
  void Deserialize(engine::FieldReader& in) override;
  void Start() override;
  void OnDestroy() override;

  std::string draws;

  engine::Ref<engine::GameObject> currentActivity;
  engine::Ref<engine::GameObject> currentUI;
};

}  // namespace Quorbel::Dev
