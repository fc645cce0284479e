/*
 * Wraps one shared event record and looks up its main members once, at construction. GetToken
 * hands out pointers that share ownership of the whole record, and GetString builds on it for text
 * members.
 */
#include "app/util/eventpopup/qb_event_popup_info.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace Quorbel::Util::EventPopup {

QBEventPopupInfo::QBEventPopupInfo(Json record) : joEventPopupOrigin(std::move(record)) {
  if (!joEventPopupOrigin) {
    engine::Log::Error("joOrigin is null");
    return;
  }
  _jtEventPopupCondition = GetToken("condition");
  _jtEventPopupDialog = GetToken("dialog");
  _jtEventPopupLanguage = GetToken("language");
  _jtEventPopupExpose = GetToken("expose");
}

QBEventPopupInfo::Json QBEventPopupInfo::GetToken(const std::string& key) const {
  if (!joEventPopupOrigin || !joEventPopupOrigin->is_object()) {
    engine::Log::Debug(key + " is null / the record is not an object");
    return nullptr;
  }
  auto it = joEventPopupOrigin->find(key);
  if (it == joEventPopupOrigin->end()) return nullptr;
  // An alias into the record: the value lives as long as the record does.
  return Json(joEventPopupOrigin, &*it);
}

// The plain pointer outlives the local token because joEventPopupOrigin still owns the record. Do
// not use it after this object is gone or that member has been replaced.
const std::string* QBEventPopupInfo::GetString(const std::string& key) const {
  Json value = GetToken(key);
  return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

}  // namespace Quorbel::Util::EventPopup
