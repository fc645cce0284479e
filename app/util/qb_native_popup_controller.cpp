/*
 * Turns a caller's texts and actions into one QBNativePopupDesc and hands it to the platform's
 * dialog service. ShowPopupCustom takes literal texts and ShowPopupNormal takes localisation
 * terms; both end in ShowPopup, which finishes the message, wraps the OK action and picks one or
 * two buttons. Nothing stays here after the call, since the actions move into the callback given
 * to the dialog.
 */
#include "app/util/qb_native_popup_controller.h"

#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/localization.h"
#include "engine/platform/platform.h"

namespace Quorbel::Util {

namespace {
std::string OrDefault(const std::optional<std::string>& text, std::string_view term) {
  // An empty caption would leave a button without a label, which no dialog wants.
  if (text && !text->empty()) return *text;
  return engine::Localization::Get(term);
}

// An empty key skips the lookup and stays empty, so a dialog can go without a title or message.
std::string TranslatedOrEmpty(const std::string& key) { return key.empty() ? std::string() : engine::Localization::Get(key); }

// Texts in the table are authored with a backslash and an "n" where a line ends.
std::string WithLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both characters must be present: a backslash at the very end, or before another letter, is
    // copied as it stands. The four characters a, backslash, n, b come out as three, with a line
    // feed in the middle.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}
}  // namespace

void QBNativePopupController::ShowPopupCustom(std::optional<std::string> title, std::optional<std::string> msg,
                                              std::optional<std::string> okText,
                                              std::optional<std::string> cancleText, Action ok, Action cancel) {
  QBNativePopupDesc desc;
  desc.title = title.value_or("");
  desc.msg = msg.value_or("");
  desc.btnOk = OrDefault(okText, "alert_button_ok");
  desc.btnCancel = OrDefault(cancleText, "alert_button_cancel");
  desc.okAction = std::move(ok);
  desc.cancelAction = std::move(cancel);
  engine::Log::Debug(engine::Localization::Get("alert_button_cancel"));
  engine::Log::Debug(engine::Format("캔슬 : {0}", {desc.btnCancel}));
  ShowPopup(std::move(desc));
}

void QBNativePopupController::ShowPopupNormal(const std::string& titleKey, const std::string& msgKey, Action ok,
                                              Action cancel) {
  QBNativePopupDesc desc;
  desc.title = TranslatedOrEmpty(titleKey);
  desc.msg = TranslatedOrEmpty(msgKey);
  // The captions are chosen while ok and cancel still hold their functions; the moves below leave
  // them unspecified.
  desc.btnOk = ok ? engine::Localization::Get("alert_button_ok") : std::string();
  desc.btnCancel = cancel ? engine::Localization::Get("alert_button_cancel") : std::string();
  desc.okAction = std::move(ok);
  desc.cancelAction = std::move(cancel);
  ShowPopup(std::move(desc));
}

void QBNativePopupController::ShowToast(const std::string& msg, bool isLong) {
  engine::Platform::Dialogs().ShowToast(msg, isLong);
}

void QBNativePopupController::ShowPopup(QBNativePopupDesc desc) {
  desc.msg = WithLineBreaks(desc.msg);
  // The positive button always leaves a trace, whatever the caller gave.
  desc.okAction = [caller = std::move(desc.okAction)] {
    if (caller) caller();
    engine::Log::Info("OK");
  };
  if (desc.cancelAction) {
    engine::Platform::Dialogs().ShowAlert(
        desc.title, desc.msg, {desc.btnOk, desc.btnCancel},
        [ok = std::move(desc.okAction), cancel = std::move(desc.cancelAction)](int button) {
          // The button number follows the order of the captions: 0 is OK, 1 is cancel, and another
          // value runs neither action. The cancel action is known to be set in this branch.
          if (button == 0) ok();
          else if (button == 1) cancel();
        });
  } else {
    engine::Platform::Dialogs().ShowAlert(desc.title, desc.msg, {desc.btnOk}, [ok = std::move(desc.okAction)](int button) {
      if (button == 0) ok();
    });
  }
}

}  // namespace Quorbel::Util
