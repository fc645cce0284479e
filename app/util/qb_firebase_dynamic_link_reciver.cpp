/*
 * Holds one delivered link in static state: the handler writes the text and then raises the flag,
 * and the class-state reset returns both to empty and false. A second link replaces the first,
 * since there is no queue.
 */
#include "app/util/qb_firebase_dynamic_link_reciver.h"

#include "engine/core/class_state.h"
#include "engine/core/log.h"

namespace Quorbel::Util {

std::string QBFirebaseDynamicLinkReciver::dynamicLinkURL;
bool QBFirebaseDynamicLinkReciver::isRecivedDynamicLink = false;
const bool QBFirebaseDynamicLinkReciver::registered = engine::ClassState::Register([] {
  dynamicLinkURL.clear();
  isRecivedDynamicLink = false;
});

void QBFirebaseDynamicLinkReciver::OnDynamicLinkRecived(const std::string& link) {
  if (link.empty()) {
    // The handler runs on the service's callback: the error ends here, logged.
    engine::Log::Error("[Exception] Dynamic link is null");
    return;
  }
  dynamicLinkURL = link;
  isRecivedDynamicLink = true;
  engine::Log::Info("deeplink firebase : " + link);
}

}  // namespace Quorbel::Util
