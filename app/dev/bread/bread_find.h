// Scene look-ups of bread catch: the shared ones that see inactive objects.
#pragma once

#include "app/dev/scene_find.h"

namespace Quorbel::Dev::Bread {
using Dev::FindInScene;
using Dev::FindUnder;
}  // namespace Quorbel::Dev::Bread
