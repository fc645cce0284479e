#include "app/util/eventpopup/qb_event_popup_user_data.h"

#include "app/util/device_language.h"
#include "app/util/qb_language_manager.h"
#include "app/util/qb_native_manager.h"

namespace Quorbel::Util::EventPopup {

QBEventPopupUserData::QBEventPopupUserData()
    : _presentDateTime(Clock::Now()),
      _countryCode(QBNativeManager::GetCountryCodeFromNative()),
      // "None reported" resolves to the system language's own code.
      _languageCode(QBLanguageManager::GetLanguageCode(DeviceLanguage::Unknown)) {}

}  // namespace Quorbel::Util::EventPopup
