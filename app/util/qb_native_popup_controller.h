// The one way the app opens the operating system's alert dialogs (one or two
// buttons, texts from the localisation table) and toasts. The dialogs are
// modal on the system's side and not tracked here.
// Depends on engine/platform (the dialog service) and engine/data's localisation.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/util/qb_native_popup_desc.h"

namespace Quorbel::Util {

class QBNativePopupController {
 public:
  using Action = std::function<void()>;

  /// A dialog with literal texts. A missing (or empty) button text becomes the
  /// translation of "alert_button_ok" / "alert_button_cancel"; a missing title
  /// or message is empty. Two buttons when `cancel` is set, else one.
  static void ShowPopupCustom(std::optional<std::string> title, std::optional<std::string> msg,
                              std::optional<std::string> okText = std::nullopt,
                              std::optional<std::string> cancleText = std::nullopt, Action ok = nullptr,
                              Action cancel = nullptr);
  /// A dialog whose title and message are the translations of the given terms
  /// (empty for an empty key); each button's text is the translated default
  /// when its action is given, else empty.
  static void ShowPopupNormal(const std::string& titleKey, const std::string& msgKey, Action ok = nullptr,
                              Action cancel = nullptr);
  /// A toast with the text, for about 3.5 s when long, else 2 s.
  static void ShowToast(const std::string& msg, bool isLong);

 private:
  static void ShowPopup(QBNativePopupDesc desc);
};

}  // namespace Quorbel::Util
