#include "app/dev/bread/bread_interactive.h"

#include "app/dev/bread/bread_player_interactive.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/component_registry.h"

namespace Quorbel::Dev {

void BreadInteractive::RegisterComponent() { engine::ComponentRegistry::Add<BreadInteractive>("BreadInteractive"); }

void BreadInteractive::Awake() {
  QBBaseInteractive::Awake();
  // The character is a sibling in the activity template; search from the top
  // so that a touch area placed elsewhere still finds it.
  engine::Transform* top = transform()->root();
  player = top->gameObject()->GetComponentInChildren<BreadPlayerInteractive>(true);
  if (!player)
    if (engine::World* world = engine::World::Current())
      for (engine::Transform* root : world->Roots())
        if (auto* found = root->gameObject()->GetComponentInChildren<BreadPlayerInteractive>(true)) {
          player = found;
          break;
        }
}

void BreadInteractive::TouchBeginEvent() {
  if (player) player->MovePlayer();
}

}  // namespace Quorbel::Dev
