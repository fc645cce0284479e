/*
 * Starts bread catch without the scene flow, optionally with fixed draws. The draw source is
 * static in BreadFramework, so it is set before the activity is created and given back when the
 * preview goes.
 */
#include "app/dev/bread/bread_preview.h"

#include "app/dev/bread/bread_framework.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "engine/core/game_object.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/data/template.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;

void BreadPreview::RegisterComponent() { engine::ComponentRegistry::Add<BreadPreview>("BreadPreview"); }

void BreadPreview::Deserialize(engine::FieldReader& in) { in.Read("draws", draws); }

void BreadPreview::Start() {
  if (draws == "special") {
    // Template 3 is the first "special"; a roll of 1 spawns; the fastest fall.
    BreadFramework::SetRandomSource([](int min, int max) { return min == 0 ? 3 : (max == 99 ? 1 : max); });
  } else if (draws == "none") {
    // Returning the upper bound makes each roll 99, above the spawn threshold of 30, so no lane
    // gets a bread.
    BreadFramework::SetRandomSource([](int min, int max) { return max; });
  }
  // Set before the path is built and the activity created, because BreadFramework::Awake reads the
  // content name for its sound list.
  QBListDataManager::activityName = "games";
  QBListDataManager::contentsName = "bread";
  const std::string folder = QBListDataManager::GetResourceContentsPath("prefabs");
  auto activity = Util::QBResourceLoader::Load<engine::Template>(folder + "activity");
  auto overlay = Util::QBResourceLoader::Load<engine::Template>(folder + "bread_ui");
  if (activity) currentActivity = engine::Instantiate(activity, transform());
  if (overlay) currentUI = engine::Instantiate(overlay, transform());
}

void BreadPreview::OnDestroy() {
  // A null source sends the draws back to the random stream; with empty draws nothing was
  // replaced.
  if (!draws.empty()) BreadFramework::SetRandomSource(nullptr);
}

}  // namespace Quorbel::Dev
