/*
 * Finds objects by exact name with a depth-first walk that ignores active state; the scene-wide
 * search tries the engine's own Find first.
 */
#include "app/dev/scene_find.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace Quorbel::Dev {

engine::GameObject* FindUnder(engine::Transform* root, std::string_view name) {
  if (!root) return nullptr;
  if (root->gameObject()->name() == name) return root->gameObject();
  // A match deep under an earlier child wins over a later sibling nearer the root.
  for (int i = 0; i < root->childCount(); ++i)
    if (engine::GameObject* found = FindUnder(root->GetChild(i), name)) return found;
  return nullptr;
}

engine::GameObject* FindInScene(std::string_view name) {
  if (engine::GameObject* active = engine::GameObject::Find(name)) return active;
  if (engine::World* world = engine::World::Current())
    for (engine::Transform* root : world->Roots())
      if (engine::GameObject* found = FindUnder(root, name)) return found;
  return nullptr;
}

}  // namespace Quorbel::Dev
