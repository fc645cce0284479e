#include "app/dev/bubbletap/bubble_find.h"

#include <cstdlib>
#include <random>

#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace Quorbel::Dev::BubbleCard {

engine::GameObject* FindUnder(engine::Transform* root, std::string_view name) {
  if (!root) return nullptr;
  if (root->gameObject()->name() == name) return root->gameObject();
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

namespace {

// TIDELET_RANDOM_SEED=<number> makes the draws repeat from run to run, so
// that a scripted session can tap the cards of a known deal.
std::mt19937 MakeGenerator() {
  if (const char* seed = std::getenv("TIDELET_RANDOM_SEED"); seed && *seed)
    return std::mt19937(static_cast<std::mt19937::result_type>(std::strtoul(seed, nullptr, 10)));
  return std::mt19937(std::random_device{}());
}

}  // namespace

int DefaultRange(int min, int max) {
  static std::mt19937 generator = MakeGenerator();
  if (max < min) return min;
  return std::uniform_int_distribution<int>(min, max)(generator);
}

}  // namespace Quorbel::Dev::BubbleCard
