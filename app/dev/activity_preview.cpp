/*
 * Sets up one activity outside the scene flow: on start it writes the content names into shared
 * static state, then creates the two templates under its own object. An empty result from either
 * load skips that template only.
 */
#include "app/dev/activity_preview.h"

#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "engine/core/game_object.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/data/template.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;

void ActivityPreview::RegisterComponent() {
  engine::ComponentRegistry::Add<ActivityPreview>("ActivityPreview");
}

void ActivityPreview::Deserialize(engine::FieldReader& in) { in.Read("contentsName", contentsName); }

void ActivityPreview::Start() {
  // Both names come before any path or instance: the created activity reads them too, as
  // BreadFramework::Awake does to find its templates.
  QBListDataManager::activityName = "games";
  QBListDataManager::contentsName = contentsName;
  const std::string folder = QBListDataManager::GetResourceContentsPath("prefabs");
  auto activity = Util::QBResourceLoader::Load<engine::Template>(folder + "activity");
  auto overlay = Util::QBResourceLoader::Load<engine::Template>(folder + contentsName + "_ui");
  if (activity) currentActivity = engine::Instantiate(activity, transform());
  if (overlay) currentUI = engine::Instantiate(overlay, transform());
}

}  // namespace Quorbel::Dev
