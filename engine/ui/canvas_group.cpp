/*
 * Loads a group's settings and works out what the groups on and above one object add up to. The
 * queries climb the parents on every call and do not use the lists of CanvasFrame.
 */
#include "engine/ui/canvas_group.h"

#include "engine/data/field_reader.h"

namespace engine::ui {

void CanvasGroup::Deserialize(FieldReader& in) {
  in.Read("alpha", alpha);
  in.Read("interactable", interactable);
  in.Read("blocksRaycasts", blocksRaycasts);
  in.Read("ignoreParentGroups", ignoreParentGroups);
}

namespace {
// Visits the enabled groups from the object upwards until one ignores its parents.
template <class Fn>
void ForGroupsAbove(const GameObject* object, Fn&& fn) {
  // A null object visits nothing, so the queries return true or an alpha of 1.
  for (Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
    for (const auto& c : t->gameObject()->components()) {
      auto* g = dynamic_cast<CanvasGroup*>(c.get());
      if (!g || !g->isActiveAndEnabled()) continue;
      // A group that ignores its parents is itself still applied before the climb ends.
      if (!fn(*g) || g->ignoreParentGroups) return;
    }
  }
}
}  // namespace

bool CanvasGroup::AllowsInteraction(const GameObject* object) {
  bool ok = true;
  // The assignment's value is returned, so the first refusal ends the climb.
  ForGroupsAbove(object, [&](const CanvasGroup& g) { return ok = g.interactable; });
  return ok;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* object) {
  bool ok = true;
  ForGroupsAbove(object, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
  return ok;
}

float CanvasGroup::EffectiveAlpha(const GameObject* object) {
  float a = 1;
  ForGroupsAbove(object, [&](const CanvasGroup& g) {
    a *= g.alpha;
    return true;
  });
  return a;
}

}  // namespace engine::ui
