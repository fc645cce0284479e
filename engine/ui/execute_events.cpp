/*
 * Decides whether an object may take events; the null test guards the member calls after it.
 */
#include "engine/ui/execute_events.h"

#include "engine/ui/canvas_group.h"

namespace engine::ui {

bool ExecuteEvents::CanReceive(const GameObject* object) {
  return object && object->IsAlive() && !object->IsDestroying() && object->activeInHierarchy() &&
         CanvasGroup::AllowsInteraction(object);
}

}  // namespace engine::ui
