/*
 * Keeps the open popups in a class-wide vector whose back is the top, and closes them from there.
 * Its entries are engine references that can outlast the popups' objects. Closing and listing
 * therefore filter the vector through DropGone() first, while adding does not.
 */
#include "app/util/qb_popup_manager.h"

#include <algorithm>

#include "app/util/policy_popup.h"
#include "app/util/policy_preview.h"
#include "app/util/qb_base_popup.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/data/component_registry.h"
#include "engine/data/template.h"

namespace Quorbel::Util {

namespace {
// A popup whose object is gone, or going at the end of this frame, can no
// longer be closed: a scene change took it.
bool Gone(const engine::Ref<QBBasePopup>& popup) {
  QBBasePopup* p = popup.get();
  return !p || !p->gameObject() || p->gameObject()->IsDestroying();
}
}  // namespace

void QBPopupManager::AddPopup(QBBasePopup* popup) {
  // The static local registers the clearing once, at the first call; before that the stack is
  // empty and needs no reset.
  static const bool registered [[maybe_unused]] = engine::ClassState::Register([] { lstPopups.clear(); });
  if (!popup) return;
  lstPopups.emplace_back(popup);
}

void QBPopupManager::DropGone() {
  const size_t before = lstPopups.size();
  // Gone entries can sit anywhere, not just on top, so the whole vector is filtered; the rest keep
  // their order.
  std::erase_if(lstPopups, Gone);
  if (lstPopups.size() != before)
    engine::Log::Debug(engine::Format("QBPopupManager: {0} popup(s) left by a scene change dropped",
                                      {std::to_string(before - lstPopups.size())}));
}

bool QBPopupManager::RemovePopup() {
  DropGone();
  if (lstPopups.empty()) return false;
  QBBasePopup* top = lstPopups.back().get();
  // Popped before ClosePopup(), so that closing code which looks at the stack no longer finds this
  // popup on it.
  lstPopups.pop_back();
  top->ClosePopup();
  return true;
}

std::shared_ptr<engine::Template> QBPopupManager::LoadPopup(const std::string& popupType) {
  return QBResourceLoader::Load<engine::Template>(QBListDataManager::GetCommonPopupPath("prefabs") + popupType);
}

std::vector<QBBasePopup*> QBPopupManager::Popups() {
  DropGone();
  std::vector<QBBasePopup*> out;
  out.reserve(lstPopups.size());
  for (const auto& p : lstPopups) out.push_back(p.get());
  return out;
}

void RegisterPopupComponents() {
  engine::ComponentRegistry::Add<QBBasePopup>("QBBasePopup");
  engine::ComponentRegistry::Add<PolicyPopup>("PolicyPopup");
  engine::ComponentRegistry::Add<PolicyPreview>("PolicyPreview");
}

}  // namespace Quorbel::Util
