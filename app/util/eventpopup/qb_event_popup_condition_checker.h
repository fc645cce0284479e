// Whether one event may show now on this device: its date window (or the
// history's next time), language, exposure count, the first two hours after
// the first start, sign-in invitations for signed-in users, and, when the
// event has a "condition" object, country, audience and an installed app.
// Every check runs, in that order, even after one has failed.
//
// A record that lacks a member a check needs ("event_id", "url", the
// exposure type) throws QBEventPopupError: the screening ends there.
#pragma once

#include <memory>
#include <stdexcept>

#include <nlohmann/json_fwd.hpp>

#include "app/util/eventpopup/qb_event_popup_info.h"
#include "app/util/eventpopup/qb_event_popup_user_data.h"

namespace Quorbel::Util::EventPopup {

class QBEventPopupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class QBEventPopupConditionChecker {
 public:
  /// Keeps both, takes "condition" when it is an object (else logs and
  /// leaves it null), then reads the history file again.
  QBEventPopupConditionChecker(const QBEventPopupInfo& info, const QBEventPopupUserData& userData);

  bool IsValidShow();

  bool CheckConditionPeriod();
  bool CheckConditionLanguage();
  bool CheckConditionExpose();
  bool CheckConditionFirstOpenTime();
  bool CheckConditionLoginUser();
  bool CheckConditionCountry();
  bool CheckConditionPaidUser();
  bool CheckConditionAppInstalled();

  const QBEventPopupInfo& eventPopupInfo;
  const QBEventPopupUserData& eventPopupUserData;
  QBEventPopupInfo::Json joEventPopupConditions;

 private:
  const std::string& EventId() const;
};

}  // namespace Quorbel::Util::EventPopup
