// One screening of the server's event popups, on the first menu entry of a
// run: every record of the version record's "event" list is judged, the first
// that may show is shown, and its button press is logged ("patcher_event"),
// acted on (a web page, another app, or the account module's sign-in or
// sign-up page) and recorded in the exposure history.
//
//   auto module = std::make_shared<QBEventPopupModule>();
//   module->ShowPopup();   // keeps itself alive until a button is pressed
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/util/qb_event_log.h"

#include <nlohmann/json_fwd.hpp>

#include "app/util/eventpopup/qb_event_popup_draw.h"
#include "app/util/eventpopup/qb_event_popup_info.h"
#include "app/util/eventpopup/qb_event_popup_user_data.h"

namespace Quorbel::Util::EventPopup {

class QBEventPopupModule : public std::enable_shared_from_this<QBEventPopupModule> {
 public:
  static constexpr int eventPopupExposePeriod = 3;
  static constexpr int eventPopupDelayNextTimeHour = 1;

  QBEventPopupModule();

  /// Judges the list and draws the first event that passed.
  void ShowPopup();

  std::string selfURLScheme;
  QBEventPopupUserData eventPopupUserData;
  std::shared_ptr<const nlohmann::json> joOrignEventList;
  std::vector<QBEventPopupInfo> lstEventPopup;
  std::vector<QBEventPopupInfo> lstPromoEventPopup;
  int nShowIndex = 0;

  /// The dialog on screen, while it waits for a press.
  std::shared_ptr<QBEventPopupDraw> draw;

  /// How the button logs are sent (QBLogSender on the application services'
  /// object unless replaced; tests read them). Reset with the class-wide state.
  using EventSender = std::function<void(const std::string& name, const EventData& data)>;
  static void SetEventSender(EventSender sender);

 private:
  void DrawPopup();
  void OnClickPopupBtnDefault(bool isOK);
  void OpenURL(const QBEventPopupInfo& showEventPopup);
  void SaveHistory(bool isOK);
  void OnClickPopupBtnCustom(bool isOK) {}
};

}  // namespace Quorbel::Util::EventPopup
