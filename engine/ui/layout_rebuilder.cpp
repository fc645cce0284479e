/*
 * Flattens the active subtree into a list of layout components, parents first, and walks it
 * backwards to measure and forwards to place. The x axis is finished completely before y begins,
 * so heights can be computed from final widths.
 */
#include "engine/ui/layout_rebuilder.h"

#include "engine/ui/layout_element.h"

namespace engine::ui {
namespace {
void CollectFrom(Transform* t, std::vector<UIBehaviour*>& out) {
  GameObject* o = t->gameObject();
  // An inactive object ends the descent, so its whole subtree is left out.
  if (!o->activeInHierarchy()) return;
  // Self-sizing components first: a group lays out its children in its final size.
  for (uint32_t kind : {UIBehaviour::kLayoutSelf, UIBehaviour::kLayoutGroup})
    for (const auto& c : o->components()) {
      auto* b = dynamic_cast<UIBehaviour*>(c.get());
      if (b && (b->uiKind() & kind) && b->isActiveAndEnabled()) out.push_back(b);
    }
  for (Transform* child : t->children()) CollectFrom(child, out);
}
}  // namespace

void LayoutRebuilder::Collect(RectTransform* rect, std::vector<UIBehaviour*>& out) {
  if (rect) CollectFrom(rect, out);
}

void LayoutRebuilder::Run(const std::vector<UIBehaviour*>& items) {
  if (items.empty()) return;
  for (int axis = 0; axis < 2; ++axis) {
    // Reversed preorder reaches nested groups before the groups that contain them, so a parent
    // reads totals that are already up to date.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      ILayoutElement* e = (*it)->layoutElement();
      if (!e || !((*it)->uiKind() & UIBehaviour::kLayoutGroup)) continue;
      axis == 0 ? e->CalculateLayoutInputHorizontal() : e->CalculateLayoutInputVertical();
    }
    // Forward order sets a group's rect before that group divides it among its own children.
    for (UIBehaviour* b : items)
      if (ILayoutController* c = b->layoutController()) axis == 0 ? c->SetLayoutHorizontal() : c->SetLayoutVertical();
  }
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
  std::vector<UIBehaviour*> items;
  Collect(rect, items);
  Run(items);
}

}  // namespace engine::ui
