// The exposure state of one event: when it may show next and how many
// showings (or chances) it has left.
#pragma once

#include <string>

namespace Quorbel::Util::EventPopup {

class QBEventPopupHistory {
 public:
  QBEventPopupHistory(std::string eventId, std::string nextTime, int exposeValue)
      : eventId(std::move(eventId)), nextTime(std::move(nextTime)), exposeValue(exposeValue) {}

  const std::string& GetEventID() const { return eventId; }
  /// "yyyyMMddHHmmss", local time.
  const std::string& GetEventNextTime() const { return nextTime; }
  int GetEventExposeValue() const { return exposeValue; }

 private:
  std::string eventId;
  std::string nextTime;
  int exposeValue;
};

}  // namespace Quorbel::Util::EventPopup
