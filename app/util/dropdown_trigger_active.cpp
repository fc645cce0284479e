#include "app/util/dropdown_trigger_active.h"

#include "app/account/popup_login_info.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace Quorbel::Util {

void DropdownTriggerActive::Awake() {
  // The list hangs below the drop-down, which sits in the popup's canvas.
  for (engine::Transform* t = transform(); t; t = t->parent()) {
    if (auto* popup = t->gameObject()->GetComponent<Account::PopupLoginInfo>()) {
      popup_ = popup;
      break;
    }
  }
  if (!popup_) {
    engine::Log::Error("[Exception] DropdownTriggerActive: the information popup was not found");
    return;
  }
  popup_->ChangeDropdownArrowStatus(true);
}

void DropdownTriggerActive::OnDestroy() {
  if (popup_) popup_->ChangeDropdownArrowStatus(false);
}

}  // namespace Quorbel::Util
