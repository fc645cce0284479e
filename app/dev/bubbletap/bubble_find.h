// Scene look-ups of bubble tap and card flip. Their templates keep objects
// inactive until needed (the score bubble, the replay button), and the
// engine's Find sees active objects only, so these also walk inactive parts.
#pragma once

#include <functional>
#include <string_view>

#include "engine/core/game_object.h"

namespace Quorbel::Dev::BubbleCard {

/// The first object of that name under `root` (itself included), inactive ones too.
engine::GameObject* FindUnder(engine::Transform* root, std::string_view name);
/// An active object of that name, else the first inactive one in the scene.
engine::GameObject* FindInScene(std::string_view name);

/// Integer draws from min to max, both included, through a source that tests
/// can replace to fix the draws; an empty source is the default generator,
/// seeded from TIDELET_RANDOM_SEED when that is set.
using RandomRange = std::function<int(int min, int max)>;
int DefaultRange(int min, int max);

}  // namespace Quorbel::Dev::BubbleCard
