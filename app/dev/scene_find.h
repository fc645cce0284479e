// Scene look-ups that also see inactive objects. Activity templates keep many
// objects inactive until they are needed (tutorials, endings, effects, score
// bubbles, replay buttons), and the engine's Find sees active objects only.
#pragma once

#include <string_view>

#include "engine/core/game_object.h"

namespace Quorbel::Dev {

/// The first object of that name under `root` (itself included), inactive ones too.
engine::GameObject* FindUnder(engine::Transform* root, std::string_view name);
/// An active object of that name, else the first inactive one in the scene.
engine::GameObject* FindInScene(std::string_view name);

}  // namespace Quorbel::Dev
