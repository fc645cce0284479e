// The device as one screening of event popups sees it: the local time when
// the screening began, the locale's country and the system language's code.
#pragma once

#include <string>

#include "app/util/clock.h"

namespace Quorbel::Util::EventPopup {

class QBEventPopupUserData {
 public:
  /// Takes the snapshot now.
  QBEventPopupUserData();
  QBEventPopupUserData(Clock::TimePoint now, std::string country, std::string language)
      : _presentDateTime(now), _countryCode(std::move(country)), _languageCode(std::move(language)) {}

  Clock::TimePoint presentDateTime() const { return _presentDateTime; }
  const std::string& countryCode() const { return _countryCode; }
  const std::string& languageCode() const { return _languageCode; }

 private:
  Clock::TimePoint _presentDateTime;
  std::string _countryCode;
  std::string _languageCode;
};

}  // namespace Quorbel::Util::EventPopup
