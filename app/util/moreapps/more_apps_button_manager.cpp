/*
 * Puts a cached icon of another app on a button and opens the more-apps scene when it is pressed.
 * Awake disables the button and, if the data is already loaded, starts SetIconImage, which enables
 * it again. The first run builds the shared useableList through GetIconList, and later buttons
 * pick from that list at random.
 */
#include "app/util/moreapps/more_apps_button_manager.h"

#include <filesystem>

#include "app/util/qb_sound_manager.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/render/image.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace Quorbel::Util::MoreApps {

std::optional<std::vector<QBIconData>> MoreAppsButtonManager::useableList;
const bool MoreAppsButtonManager::registered = engine::ClassState::Register([] { useableList.reset(); });

void MoreAppsButtonManager::RegisterComponent() {
  engine::ComponentRegistry::Add<MoreAppsButtonManager>("MoreAppsButtonManager");
}

void MoreAppsButtonManager::Deserialize(engine::FieldReader& in) {
  in.Ref("iconImage", iconImage);
  in.Ref("iconButton", iconButton);
}

std::string MoreAppsButtonManager::GetLocalFilePath(const std::string& localFolderPath, const std::string& url) {
  const std::string name = MoreAppsDataManager::CacheFileName(url);
  if (name.empty()) return {};
  return (std::filesystem::path(localFolderPath) / name).string();
}

std::shared_ptr<engine::Sprite> MoreAppsButtonManager::LoadImage(const std::string& localPath) {
  engine::Image image;
  std::string error;
  // An empty path, which GetLocalFilePath gives for an unusable address, is refused before any
  // decoding.
  if (localPath.empty() || !engine::DecodePng(localPath, image, &error)) {
    engine::Log::Warning("more apps: cannot show " + localPath + ": " + error);
    return nullptr;
  }
  return std::make_shared<engine::Sprite>(std::move(image), engine::Vector2{0, 0}, 100.0f);
}

void MoreAppsButtonManager::Awake() {
  if (engine::ui::Button* button = iconButton.get()) {
    button->SetInteractable(false);
    // The listener holds a Ref and tests it on each press, so a press after this component is gone
    // does nothing.
    button->onClick.AddListener([self = engine::Ref(this)] {
      if (self) self->OnButtonClick(engine::SceneManager::GetActiveScene().name);
    });
  }
  dataManager = &MoreAppsDataManager::Instance();
  // If the data is not loaded or there is no iconImage, no routine starts and the button stays
  // disabled.
  if (dataManager->IsLoaded() && iconImage) StartRoutine(SetIconImage());
}

engine::Routine MoreAppsButtonManager::SetIconImage() {
  if (!useableList) {
    co_await GetIconList();
    // The first button keeps the picture its scene gave it.
    if (iconButton) iconButton->SetInteractable(true);
    co_return;
  }
  // With no usable icon the button is left disabled.
  if (useableList->empty()) co_return;
  // The bounds are the first and last index: with four icons they are 0 and 3. The empty list was
  // ruled out above, so the upper bound is not negative.
  const QBIconData& pick = (*useableList)[static_cast<size_t>(
      engine::Random::Stream("moreapps").Range(0, static_cast<int>(useableList->size()) - 1))];
  // A picture that fails to decode leaves the scene's own picture in place, and the button is
  // enabled all the same.
  if (iconImage)
    if (auto sprite = LoadImage(GetLocalFilePath(MoreAppsDataManager::localFolderPath(), pick.url)))
      iconImage->sprite = sprite;
  if (iconButton) iconButton->SetInteractable(true);
}

engine::Routine MoreAppsButtonManager::GetIconList() {
  MoreAppsDataManager& data = MoreAppsDataManager::Instance();
  if (!data.IsLoaded()) co_await data.SetData(DeviceLanguage::Unknown);
  // The list exists from before the first file check, so a button starting while downloads run
  // does not build it a second time; it picks from the icons added so far.
  useableList.emplace();
  // Copied because the loop waits on downloads, and a SetData or RefreshData in the meantime drops
  // the map that m_iconData refers to.
  const OrderedMap<QBIconData> icons = data.m_iconData();
  for (const auto& [id, icon] : icons) {
    bool usable = false;
    co_await MoreAppsDataManager::CheckAndUpdateFile(icon, MoreAppsDataManager::localFolderPath(),
                                                     [&usable](bool ok) { usable = ok; });
    if (usable) useableList->push_back(icon);
  }
}

void MoreAppsButtonManager::OnButtonClick(const std::string& currentSceneName) {
  // Checked first, so an offline press makes no sound and leaves preScenePath as it was.
  if (!MoreAppsDataManager::EnableInternet()) return;
  if (QBSoundManager* sound = QBSoundManager::Instance()) sound->PlaySound("MoreApps/Sounds/Click", 1.0f);
  MoreAppsDataManager::preScenePath = currentSceneName;
  engine::SceneManager::LoadScene(sceneName);
}

}  // namespace Quorbel::Util::MoreApps
