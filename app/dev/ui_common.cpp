/*
 * Finds the overlay's buttons by object name when the component wakes and attaches their click
 * handlers. The home button is bound first and needs nothing else; the stepping buttons also need
 * an activity loader, which is searched for under the scene's root objects.
 */
#include "app/dev/ui_common.h"

#include "app/dev/qb_activity_loader.h"
#include "app/dev/qb_scene_controller.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"

namespace Quorbel::Dev {

namespace {

engine::ui::Button* ButtonNamed(const char* name) {
  engine::GameObject* object = engine::GameObject::Find(name);
  return object ? object->GetComponent<engine::ui::Button>() : nullptr;
}

// Returns the first loader met in root order, or null without a current world or a loader.
QBActivityLoader* FindLoader() {
  if (engine::World* world = engine::World::Current())
    for (engine::Transform* root : world->Roots())
      if (root)
        if (auto* loader = root->gameObject()->GetComponentInChildren<QBActivityLoader>()) return loader;
  return nullptr;
}

}  // namespace

void UICommon::PlayButtonSound() { Util::QBSoundManager::PlayButtonClick(); }

void UICommon::Awake() {
  if (engine::ui::Button* home = ButtonNamed("btn_home")) {
    home->onClick.AddListener([] {
      PlayButtonSound();
      QBSceneController::OnBack();
    });
  }

  loader_ = FindLoader();
  if (!loader_) return;

  engine::ui::Button* prev = ButtonNamed("btn_prev");
  engine::ui::Button* next = ButtonNamed("btn_next");
  if (!prev || !next) return;
  // The handler holds its own reference to the loader, not this component, and tests it at the
  // time of the click.
  prev->onClick.AddListener([loader = loader_] {
    PlayButtonSound();
    if (loader) loader->JumpContents(false);
  });
  next->onClick.AddListener([loader = loader_] {
    PlayButtonSound();
    if (loader) loader->JumpContents(true);
  });
}

}  // namespace Quorbel::Dev
