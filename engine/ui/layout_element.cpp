#include "engine/ui/layout_element.h"

#include <algorithm>

#include "engine/data/field_reader.h"

namespace engine::ui {

void LayoutElement::Deserialize(FieldReader& in) {
  in.Read("ignoreLayout", ignoreLayout);
  in.Read("minWidth", minWidthValue);
  in.Read("minHeight", minHeightValue);
  in.Read("preferredWidth", preferredWidthValue);
  in.Read("preferredHeight", preferredHeightValue);
  in.Read("flexibleWidth", flexibleWidthValue);
  in.Read("flexibleHeight", flexibleHeightValue);
  in.Read("layoutPriority", priority);
}

namespace {
template <class Get>
float Query(const RectTransform* rect, float fallback, Get get) {
  if (!rect) return fallback;
  float best = fallback;
  int bestPriority = -1 << 30;
  for (const auto& c : rect->gameObject()->components()) {
    auto* b = dynamic_cast<UIBehaviour*>(c.get());
    if (!b || !(b->uiKind() & (UIBehaviour::kLayoutElement | UIBehaviour::kLayoutGroup)) || !b->isActiveAndEnabled())
      continue;
    ILayoutElement* e = b->layoutElement();
    if (!e) continue;
    float v = get(*e);
    if (v < 0) continue;  // no opinion
    int p = e->layoutPriority();
    if (p > bestPriority) {
      bestPriority = p;
      best = v;
    } else if (p == bestPriority && v > best) {
      best = v;
    }
  }
  return best;
}
}  // namespace

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
  return axis == 0 ? Query(rect, 0, [](ILayoutElement& e) { return e.minWidth(); })
                   : Query(rect, 0, [](ILayoutElement& e) { return e.minHeight(); });
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
  float pref = axis == 0 ? Query(rect, 0, [](ILayoutElement& e) { return std::max(e.minWidth(), e.preferredWidth()); })
                         : Query(rect, 0, [](ILayoutElement& e) { return std::max(e.minHeight(), e.preferredHeight()); });
  return std::max(pref, GetMinSize(rect, axis));
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
  return axis == 0 ? Query(rect, 0, [](ILayoutElement& e) { return e.flexibleWidth(); })
                   : Query(rect, 0, [](ILayoutElement& e) { return e.flexibleHeight(); });
}

bool LayoutUtility::IgnoresLayout(const RectTransform* rect) {
  if (!rect) return true;
  for (const auto& c : rect->gameObject()->components()) {
    auto* e = dynamic_cast<LayoutElement*>(c.get());
    if (e && e->isActiveAndEnabled() && e->ignoreLayout) return true;
  }
  return false;
}

}  // namespace engine::ui
