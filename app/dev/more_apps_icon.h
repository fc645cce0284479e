// The menu's more-apps icon: one of its two pictures at random, and a tap
// that is reported and opens the account module's more-apps page.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Sprite;
namespace ui {
class Image;
}
}  // namespace engine

namespace Quorbel::Dev {

class MoreAppsIcon : public engine::Component {
 public:
  const char* TypeName() const override { return "MoreAppsIcon"; }
  static void RegisterComponent();
  /// "moreappsIcon" (an Image's path), "icons" (at least two sprite paths).
  void Deserialize(engine::FieldReader& in) override;
  void Awake() override;
  void JumpMoreApps();

  engine::Ref<engine::ui::Image> moreappsIcon;
  std::vector<std::shared_ptr<engine::Sprite>> icons;
};

}  // namespace Quorbel::Dev
