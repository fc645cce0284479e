/*
 * Finds an activity by a linear scan of the table, and registers component types by calling each
 * entry's function in table order.
 */
#include "app/dev/activity_registry.h"

namespace Quorbel::Dev {

const ActivityEntry* FindActivity(std::string_view contentsName) {
  for (const ActivityEntry& activity : Activities())
    if (contentsName == activity.contentsName) return &activity;
  return nullptr;
}

void RegisterActivityComponents() {
  for (const ActivityEntry& activity : Activities()) activity.registerComponents();
}

}  // namespace Quorbel::Dev
