// A button, in any scene, that shows one of the other apps' icons (chosen at
// random among the cached ones) and opens "MoreAppsScene". Offline it does
// nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/util/moreapps/more_apps_data_manager.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Sprite;
namespace ui {
class Button;
class Image;
}  // namespace ui
}  // namespace engine

namespace Quorbel::Util::MoreApps {

class MoreAppsButtonManager : public engine::Component {
 public:
  static constexpr const char* sceneName = "MoreAppsScene";

  const char* TypeName() const override { return "MoreAppsButtonManager"; }
  static void RegisterComponent();
  /// "iconImage", "iconButton" (object paths; either may be missing).
  void Deserialize(engine::FieldReader& in) override;

  void Awake() override;
  engine::Routine SetIconImage();
  engine::Routine GetIconList();
  void OnButtonClick(const std::string& currentSceneName);

  /// The folder joined with the address's cache file name ("" for an unsafe one).
  static std::string GetLocalFilePath(const std::string& localFolderPath, const std::string& url);
  /// A sprite of a picture file, pivot at its bottom-left corner; nullptr when it does not decode.
  static std::shared_ptr<engine::Sprite> LoadImage(const std::string& localPath);

  /// Icons whose pictures are cached: none until built, then shared by every button.
  static std::optional<std::vector<QBIconData>> useableList;

  engine::Ref<engine::ui::Image> iconImage;
  engine::Ref<engine::ui::Button> iconButton;
  MoreAppsDataManager* dataManager = nullptr;

 private:
  static const bool registered;
};

}  // namespace Quorbel::Util::MoreApps
