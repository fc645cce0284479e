/*
 * Rebuilds its list of children, spaces them evenly along x and then sets the right edge of its
 * own rectangle. The order matters, as the spacing and the final size both use the half width and
 * the child count gathered first.
 */
#include "app/dev/coloring/custom_layout_group.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/ui/rect_transform.h"

namespace Quorbel::Dev {

void CustomLayoutGroup::RegisterComponent() { engine::ComponentRegistry::Add<CustomLayoutGroup>("CustomLayoutGroup"); }

void CustomLayoutGroup::Deserialize(engine::FieldReader& in) {
  in.Read("fSpacing", fSpacing);
  in.Read("fViewRange", fViewRange);
  in.Read("firstPosX", firstPosX);
}

void CustomLayoutGroup::SettingObjList() {
  lstObjs.clear();
  for (engine::Transform* child : transform()->children()) lstObjs.emplace_back(child->gameObject());
  // Half the first child's width stands for the whole row; it stays 0 when that child has no
  // RectTransform.
  fBaseSpacing = 0;
  if (!lstObjs.empty())
    if (auto* first = dynamic_cast<engine::ui::RectTransform*>(lstObjs.front()->transform()))
      fBaseSpacing = first->sizeDelta().x * 0.5f;
}

void CustomLayoutGroup::ReArrangementObjs() {
  SettingObjList();
  if (lstObjs.empty()) {
    engine::Log::Warning("[Layout] " + gameObject()->name() + " has no children to arrange");
    return;
  }
  // The field itself is made positive, so the sizing below uses the same value.
  fSpacing = std::fabs(fSpacing);
  for (size_t i = 0; i < lstObjs.size(); ++i)
    if (auto* rect = dynamic_cast<engine::ui::RectTransform*>(lstObjs[i]->transform()))
      rect->SetAnchoredPosition({firstPosX + (fBaseSpacing + fSpacing) * static_cast<float>(i), rect->anchoredPosition().y});
  ReSizeScrollView();
}

void CustomLayoutGroup::ReSizeScrollView() {
  auto* rect = dynamic_cast<engine::ui::RectTransform*>(transform());
  if (!rect) return;
  const float y = rect->offsetMax().y;
  rect->SetOffsetMax({0, y});
  // Ten children 100 wide with spacing 20 and view range 0.5 give (50 * 0.5 + 20) * 10 = 450.
  rect->SetOffsetMax({(fBaseSpacing * fViewRange + fSpacing) * static_cast<float>(lstObjs.size()), y});
}

}  // namespace Quorbel::Dev
