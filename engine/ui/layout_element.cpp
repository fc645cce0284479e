/*
 * Reduces the sizes that one object's components report to a single minimum, preferred and
 * flexible value per axis. Gather collects the enabled elements once, and the getters then run
 * Query over that list with a different accessor each time. The overloads taking a RectTransform
 * gather afresh on each call, so callers that need several sizes should keep the gathered list.
 */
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

LayoutElements LayoutUtility::Gather(const RectTransform* rect) {
  LayoutElements out;
  if (!rect) return out;
  for (UIBehaviour* b : rect->uiBehaviours()) {
    if (!(b->uiKind() & (UIBehaviour::kLayoutElement | UIBehaviour::kLayoutGroup)) || !b->isActiveAndEnabled()) continue;
    // The cast relies on kLayoutOverride being set only on LayoutElement objects. The flag does
    // not end the scan, so sizes are still collected.
    if (b->uiKind() & UIBehaviour::kLayoutOverride && static_cast<LayoutElement*>(b)->ignoreLayout) out.ignoreLayout = true;
    if (ILayoutElement* e = b->layoutElement(); e && out.count < LayoutElements::kMax) out.items[out.count++] = e;
  }
  return out;
}

namespace {
template <class Get>
float Query(const LayoutElements& elements, float fallback, Get get) {
  float best = fallback;
  int bestPriority = -1 << 30;
  for (int i = 0; i < elements.count; ++i) {
    ILayoutElement* e = elements.items[i];
    float v = get(*e);
    // A negative size must not claim the priority. With an Image at priority 0 preferring 80 and a
    // LayoutElement at priority 1, a value of -1 leaves 80, while 50 wins although it is smaller.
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

float LayoutUtility::GetMinSize(const LayoutElements& e, int axis) {
  return axis == 0 ? Query(e, 0, [](ILayoutElement& x) { return x.minWidth(); })
                   : Query(e, 0, [](ILayoutElement& x) { return x.minHeight(); });
}

float LayoutUtility::GetPreferredSize(const LayoutElements& e, int axis) {
  float pref = axis == 0 ? Query(e, 0, [](ILayoutElement& x) { return std::max(x.minWidth(), x.preferredWidth()); })
                         : Query(e, 0, [](ILayoutElement& x) { return std::max(x.minHeight(), x.preferredHeight()); });
  // Minimum and preferred size can come from different components: a preferred 50 at priority 1
  // and a minimum 70 at priority 0 give 70.
  return std::max(pref, GetMinSize(e, axis));
}

float LayoutUtility::GetFlexibleSize(const LayoutElements& e, int axis) {
  return axis == 0 ? Query(e, 0, [](ILayoutElement& x) { return x.flexibleWidth(); })
                   : Query(e, 0, [](ILayoutElement& x) { return x.flexibleHeight(); });
}

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) { return GetMinSize(Gather(rect), axis); }
float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) { return GetPreferredSize(Gather(rect), axis); }
float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) { return GetFlexibleSize(Gather(rect), axis); }

bool LayoutUtility::IgnoresLayout(const RectTransform* rect) {
  // A null rect counts as ignored, so callers skip it.
  if (!rect) return true;
  for (const auto& c : rect->gameObject()->components()) {
    auto* e = dynamic_cast<LayoutElement*>(c.get());
    if (e && e->isActiveAndEnabled() && e->ignoreLayout) return true;
  }
  return false;
}

}  // namespace engine::ui
