// Scene look-ups of bubble tap and card flip. Their templates keep objects
// inactive until needed (the score bubble, the replay button), and the
// engine's Find sees active objects only, so these also walk inactive parts.
#pragma once

#include <functional>
#include <string_view>

#include "app/dev/scene_find.h"
#include "engine/core/game_object.h"

namespace Quorbel::Dev::BubbleCard {

using Dev::FindInScene;
using Dev::FindUnder;

/// Integer draws from min to max, both included, through a source that tests
/// can replace to fix the draws; an empty source is the engine's random
/// service (stream "bubble_card"), seeded for the run.
using RandomRange = std::function<int(int min, int max)>;
int DefaultRange(int min, int max);

}  // namespace Quorbel::Dev::BubbleCard
