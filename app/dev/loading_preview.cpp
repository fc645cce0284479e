/*
 * Puts a copy of the common LoadingCanvas template under this object at start and hands its canvas
 * the camera found on the scene object UICamera. Nothing here takes the copy down again.
 */
#include "app/dev/loading_preview.h"

#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/component_registry.h"
#include "engine/data/template.h"
#include "engine/render/scene/camera.h"
#include "engine/ui/canvas.h"

namespace Quorbel::Dev {

void LoadingPreview::RegisterComponent() { engine::ComponentRegistry::Add<LoadingPreview>("LoadingPreview"); }

void LoadingPreview::Start() {
  using Util::QBListDataManager;
  auto templ = Util::QBResourceLoader::Load<engine::Template>(QBListDataManager::GetResourceCommonBasePath("prefabs") +
                                                              "LoadingCanvas");
  if (!templ) return;  // the loader named the missing path
  engine::GameObject* view = engine::Instantiate(templ, transform());
  if (!view) return;
  // Drawn by the scene's UI camera, as the scene controller shows it.
  if (engine::GameObject* ui = engine::GameObject::Find("UICamera"))
    if (auto* canvas = view->GetComponent<engine::ui::Canvas>()) canvas->worldCamera = ui->GetComponent<engine::Camera>();
  // Also reached when the scene has no UICamera or the copy has no canvas: the message tells that
  // the copy exists, not that a camera was assigned.
  engine::Log::Info("LoadingPreview: the loading screen is up");
}

}  // namespace Quorbel::Dev
