/*
 * Keeps one shared list of enabled event systems, in the order they were enabled, and passes
 * pointer queries on to the current UI system. The front of the list is the current event system,
 * so disabling it hands the role to the next in line.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/class_state.h"
#include "engine/data/field_reader.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {
namespace {
std::vector<EventSystem*>& Systems() {
  static std::vector<EventSystem*> list;
  return list;
}
const bool registered [[maybe_unused]] = ClassState::Register([] { Systems().clear(); });
}  // namespace

void EventSystem::Deserialize(FieldReader& in) { in.Read("pixelDragThreshold", pixelDragThreshold); }

void EventSystem::OnEnable() {
  if (std::find(Systems().begin(), Systems().end(), this) == Systems().end()) Systems().push_back(this);
}

void EventSystem::OnDisable() { std::erase(Systems(), this); }

EventSystem* EventSystem::current() { return Systems().empty() ? nullptr : Systems().front(); }

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  UISystem* ui = UISystem::Current();
  return ui && ui->IsPointerOverGameObject(pointerId);
}

void EventSystem::RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& out) const {
  // Cleared before the lookup, so without a UI system the caller gets no leftover hits.
  out.clear();
  if (UISystem* ui = UISystem::Current()) ui->RaycastAll(screenPosition, out);
}

}  // namespace engine::ui
