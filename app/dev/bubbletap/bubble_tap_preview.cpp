/*
 * Sets the current content's names and then creates its activity and overlay below this object.
 * The names come first because later code reads them too, such as the replay, which reloads by
 * contentsName. A template that fails to load is skipped, leaving its Ref empty.
 */
#include "app/dev/bubbletap/bubble_tap_preview.h"

#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "engine/core/game_object.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/data/template.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;

void BubbleTapPreview::RegisterComponent() {
  engine::ComponentRegistry::Add<BubbleTapPreview>("BubbleTapPreview");
}

void BubbleTapPreview::Deserialize(engine::FieldReader& in) { in.Read("contentsName", contentsName); }

void BubbleTapPreview::Start() {
  QBListDataManager::activityName = "games";
  QBListDataManager::contentsName = contentsName;
  const std::string folder = QBListDataManager::GetResourceContentsPath("prefabs");
  auto activity = Util::QBResourceLoader::Load<engine::Template>(folder + "activity");
  // With the default name this loads "bubbletap_ui".
  auto overlay = Util::QBResourceLoader::Load<engine::Template>(folder + contentsName + "_ui");
  if (activity) currentActivity = engine::Instantiate(activity, transform());
  if (overlay) currentUI = engine::Instantiate(overlay, transform());
}

}  // namespace Quorbel::Dev
