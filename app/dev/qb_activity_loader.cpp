#include "app/dev/qb_activity_loader.h"

#include <vector>

#include "app/dev/activity_registry.h"
#include "app/dev/qb_base_framework.h"
#include "app/dev/tidelet_base_framework.h"
#include "app/dev/ui_camera_color_detector.h"
#include "app/util/qb_firebase_manager.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/field_reader.h"
#include "engine/data/template.h"
#include "engine/render/scene/camera.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;

// Shared by all loaders, so game_tap_first goes out on the first entry alone until the reset
// registered below sets it again.
bool QBActivityLoader::isFirstGameEnter = true;
const bool QBActivityLoader::registered = engine::ClassState::Register([] { isFirstGameEnter = true; });

namespace {

constexpr const char* kColorCodeTag = "BGColorCode";

std::vector<UICameraColorDetector*> DetectorsInScene() {
  std::vector<UICameraColorDetector*> found;
  if (engine::World* world = engine::World::Current())
    for (engine::Transform* root : world->Roots())
      if (root) root->gameObject()->GetComponentsInChildren(found);
  return found;
}

}  // namespace

void QBActivityLoader::Deserialize(engine::FieldReader& in) { in.Ref("fallbackUI", fallbackUI); }

// An unknown content gives an empty type rather than an error; its tap is then logged with that
// empty type.
std::string QBActivityLoader::GameTypeOf(const std::string& contentsName) {
  const ActivityEntry* activity = FindActivity(contentsName);
  return activity ? activity->gameType : "";
}

void QBActivityLoader::SendGameTapLog() {
  const std::string type = GameTypeOf(QBListDataManager::contentsName);
  const Util::QBFirebaseManager::Params parameters{{"type", type}};
  Util::QBFirebaseManager::SendEventLog("game_tap", parameters);
  Util::QBFirebaseManager::SetScreenView("game_" + type);
  if (isFirstGameEnter) {
    isFirstGameEnter = false;
    Util::QBFirebaseManager::SendEventLog("game_tap_first", parameters);
  }
}

void QBActivityLoader::Start() {
  SendGameTapLog();

  const std::string folder = QBListDataManager::GetResourceContentsPath("prefabs");
  auto activity = Util::QBResourceLoader::Load<engine::Template>(folder + "activity");
  auto overlay = Util::QBResourceLoader::Load<engine::Template>(folder + QBListDataManager::contentsName + "_ui");

  // The stand-in overlay goes before the content's own comes up, so that the
  // content's overlay finds its own home button and no other.
  if (overlay && fallbackUI) fallbackUI->SetActive(false);
  if (activity) currentActivity = engine::Instantiate(activity, transform());
  if (overlay) currentUI = engine::Instantiate(overlay, transform());
  if (!currentUI && fallbackUI) fallbackUI->SetActive(true);  // the overlay did not build (logged)
  if (currentActivity) currentFramework = currentActivity->GetComponent<TideletBaseFramework>();
  if (currentActivity && !currentFramework)
    engine::Log::Warning("[Exception] the activity of '" + QBListDataManager::contentsName +
                         "' has no TideletBaseFramework; the previous and next buttons do nothing");

  // Comes after both templates are made, so that the colour codes and cameras they bring are in
  // the scene.
  ColourCameras();
}

void QBActivityLoader::ColourCameras() {
  // A colour code already in the scene wins; only without one is the content's entry under
  // BGColorCodes switched on, before the detectors run.
  if (!engine::GameObject::FindWithTag(kColorCodeTag) && !QBListDataManager::contentsName.empty())
    if (engine::GameObject* keys = engine::GameObject::Find("BGColorCodes"))
      if (engine::Transform* own = keys->transform()->Find(QBListDataManager::contentsName))
        own->gameObject()->SetActive(true);

  if (engine::Camera* main = engine::Camera::main())
    if (auto* detector = main->GetComponent<UICameraColorDetector>()) detector->DecteCameraColor();
  for (UICameraColorDetector* detector : DetectorsInScene()) detector->DecteCameraColor();
}

void QBActivityLoader::JumpContents(bool isNext) {
  TideletBaseFramework* framework = currentFramework.get();
  if (!framework) return;
  const int count = framework->IncludeContentsCount();
  if (count <= 0) return;  // an activity without variants has nothing to step to
  // With three variants, next from 2 gives 3 and wraps to 0; previous from 0 gives -1 and wraps to
  // 2.
  int i = QBBaseFramework::nSceneIndex + (isNext ? 1 : -1);
  if (i < 0)
    i = count - 1;
  else if (i >= count)
    i = 0;
  // Stored before the load, so that code reading the index while the stage is made sees the new
  // one.
  QBBaseFramework::nSceneIndex = i;
  framework->LoadResoures(i);
}

}  // namespace Quorbel::Dev
