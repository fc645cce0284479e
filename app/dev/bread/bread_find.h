// Scene look-ups of bread catch. The templates keep several objects inactive
// until they are needed (the tutorial, the endings, the effects), and the
// engine's Find sees active objects only, so these also walk the inactive
// parts of the scene.
#pragma once

#include <string_view>

#include "engine/core/game_object.h"

namespace Quorbel::Dev::Bread {

/// The first object of that name under `root` (itself included), inactive ones too.
engine::GameObject* FindUnder(engine::Transform* root, std::string_view name);
/// An active object of that name, else the first inactive one in the scene.
engine::GameObject* FindInScene(std::string_view name);

}  // namespace Quorbel::Dev::Bread
