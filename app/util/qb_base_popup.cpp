/*
 * Handles a popup's arrival and departure: Awake sets the touch flag and joins the stack, while
 * closing hides the object at once and destroys it later.
 */
#include "app/util/qb_base_popup.h"

#include "app/dev/qb_base_framework.h"
#include "app/util/qb_popup_manager.h"
#include "engine/core/game_object.h"

namespace Quorbel::Util {

void QBBasePopup::Awake() {
  Dev::QBBaseFramework::isTouchBen = true;
  QBPopupManager::AddPopup(this);
}

void QBBasePopup::ClosePopup() {
  gameObject()->SetActive(false);
  engine::Destroy(gameObject(), kDestroyDelay);
}

void QBBasePopup::SendSignalClosePopup() {
  Dev::QBBaseFramework::isTouchBen = false;
  QBPopupManager::RemovePopup();
}

}  // namespace Quorbel::Util
