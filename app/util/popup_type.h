// Names of the popup templates in the common popup folder
// ("_common/_ui/popup/prefabs/"), as QBPopupManager::LoadPopup takes them.
#pragma once

namespace Quorbel::Util {

struct PopupType {
  /// The account module's information and settings popup (the menu's information button).
  static constexpr const char* infoPopup = "PopupLoginInfo_landscape";
  static constexpr const char* campaignPopup = "campaignpopup";
  static constexpr const char* settingpopup = "settingpopup";
};

}  // namespace Quorbel::Util
