/*
 * Gathers the registrations of the app's loaders, popups, scenes and components into one call.
 * SetUpApp makes that call before anything else, so the types are known before settings are read
 * or a scene is loaded.
 */
#include "app/app_components.h"

#include "app/account/membership_manager.h"
#include "app/dev/activity_preview.h"
#include "app/dev/activity_registry.h"
#include "app/dev/effect_spawn_controller.h"
#include "app/dev/intro_script.h"
#include "app/dev/loading_preview.h"
#include "app/dev/main_scene.h"
#include "app/dev/more_apps_icon.h"
#include "app/dev/qb_base_interactive.h"
#include "app/dev/qb_scene_controller.h"
#include "app/dev/tidelet_base_framework.h"
#include "app/dev/title_scene.h"
#include "app/dev/video/video_zon.h"
#include "app/util/dropdown_contents_language.h"
#include "app/util/moreapps/more_apps_scene_manager.h"
#include "app/util/qb_popup_manager.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/sound_list.h"
#include "engine/data/component_registry.h"

namespace Quorbel {

void RegisterAppComponents() {
  // SetUpServers registers this same loader again during startup, so RegisterLoader has to
  // tolerate a second call.
  Util::QBProjectAppSettings::RegisterLoader();
  Util::SoundList::RegisterLoader();
  Util::RegisterPopupComponents();
  Dev::TideletBaseFramework::RegisterComponent();
  Dev::QBBaseInteractive::RegisterComponent();
  Dev::EffectSpawnController::RegisterComponent();
  Dev::RegisterSceneFlowComponents();
  Dev::RegisterMainSceneComponents();
  // The string is the name under which the type is registered, so changing it also means changing
  // the templates and scene files that use it.
  engine::ComponentRegistry::Add<Dev::IntroScript>("IntroScript");
  engine::ComponentRegistry::Add<Dev::TitleScene>("TitleScene");
  Account::RegisterAccountComponents();
  Util::DropdownContentsLanguage::RegisterComponent();
  Util::MoreApps::MoreAppsSceneManager::RegisterComponent();
  Dev::MoreAppsIcon::RegisterComponent();
  Dev::ActivityPreview::RegisterComponent();
  Dev::LoadingPreview::RegisterComponent();
  Dev::RegisterActivityComponents();
  Dev::RegisterVideoComponents();
}

}  // namespace Quorbel
