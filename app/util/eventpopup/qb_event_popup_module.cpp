/*
 * Sorts the server's event records into those that may show now and those that may not, shows the
 * first of the former, and handles its button press. ShowPopup fills both lists and DrawPopup
 * hooks three listeners onto the dialog. All the listeners work on the front of lstEventPopup, so
 * the one that logs and opens pages must run before SaveHistory, which removes that entry. The
 * list of failed events is read again while saving, to carry over their history entries.
 */
#include "app/util/eventpopup/qb_event_popup_module.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "app/account/membership_manager.h"
#include "app/util/eventpopup/qb_event_popup_condition_checker.h"
#include "app/util/eventpopup/qb_event_popup_history_file_manager.h"
#include "app/util/local_push.h"
#include "app/util/patcher/qb_patch_data_container.h"
#include "app/util/qb_application.h"
#include "app/util/qb_log_sender.h"
#include "app/util/qb_native_manager.h"
#include "app/util/qb_setting_app_infomation.h"
#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace Quorbel::Util::EventPopup {
namespace {

std::string StringOf(const QBEventPopupInfo& info, const char* key) {
  const std::string* s = info.GetString(key);
  return s ? *s : std::string();
}

// A function-local static is built on first use, so the reset registered below and SetEventSender
// reach the same object whatever the order of static initialisation.
QBEventPopupModule::EventSender& Sender() {
  static QBEventPopupModule::EventSender sender;
  return sender;
}

const bool registered [[maybe_unused]] = engine::ClassState::Register([] { Sender() = nullptr; });

// Log posts outlive the scene: they run on the application services' object.
void SendLog(const std::string& name, EventData data) {
  // A sender that is set replaces the log routine entirely. With neither a sender nor an
  // application object the log is dropped.
  if (Sender()) {
    Sender()(name, data);
    return;
  }
  if (QBApplication* host = QBApplication::Instance())
    host->StartRoutine(QBLogSender::SendEventLog(name, std::move(data)));
}

}  // namespace

void QBEventPopupModule::SetEventSender(EventSender sender) { Sender() = std::move(sender); }

QBEventPopupModule::QBEventPopupModule()
    : selfURLScheme(QBSettingAppInfomation::Instance().AppURLScheme) {}

// The device snapshot is taken once, before the loop, so all records are judged against the same
// moment, country and language. A missing list ends the screening without a dialog.
void QBEventPopupModule::ShowPopup() {
  eventPopupUserData = QBEventPopupUserData();
  joOrignEventList = Patcher::QBPatchDataContainer::joEventListData;
  if (!joOrignEventList || !joOrignEventList->is_array()) {
    engine::Log::Debug("event popup: no event list");
    return;
  }
  // An exception stops the loop at the bad record. Records sorted before it stay in their lists,
  // and DrawPopup still runs with them.
  try {
    for (std::size_t i = 0; i < joOrignEventList->size(); ++i) {
      // The pointer built here shares ownership of the whole list but points at element i, so the
      // record is not copied and the list lives as long as any info made from it.
      QBEventPopupInfo info(QBEventPopupInfo::Json(joOrignEventList, &(*joOrignEventList)[i]));
      QBEventPopupConditionChecker checker(info, eventPopupUserData);
      if (checker.IsValidShow()) lstEventPopup.push_back(std::move(info));
      else lstPromoEventPopup.push_back(std::move(info));
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Parsing json error : ") + e.what());
  }
  DrawPopup();
}

// Needs the module to be owned by a shared_ptr, because shared_from_this throws otherwise. When no
// event passed, nothing is drawn and nothing keeps the module alive.
void QBEventPopupModule::DrawPopup() {
  if (lstEventPopup.empty()) return;
  nShowIndex = 0;
  const QBEventPopupInfo& shown = lstEventPopup[static_cast<std::size_t>(nShowIndex)];
  engine::Log::Info("event popup: showing " + StringOf(shown, "event_id"));
  draw = std::make_shared<QBEventPopupDraw>(shown.jtEventPopupDialog());
  // The listeners keep the module alive until a press.
  auto self = shared_from_this();
  // The module owns the dialog and the dialog's listeners own the module. This ring is broken by
  // the reset in the third listener.
  draw->onClickPopup.push_back([self](bool isOK) { self->OnClickPopupBtnDefault(isOK); });
  draw->onClickPopup.push_back([self](bool isOK) { self->SaveHistory(isOK); });
  draw->onClickPopup.push_back([self](bool isOK) {
    self->OnClickPopupBtnCustom(isOK);
    self->draw.reset();  // the last listener: the dialog and the module may go
  });
  draw->DrawPopup();
}

void QBEventPopupModule::OnClickPopupBtnDefault(bool isOK) {
  if (lstEventPopup.empty()) return;
  const QBEventPopupInfo& shown = lstEventPopup.front();
  SendLog("patcher_event", EventData{{"event_id", StringOf(shown, "event_id")}, {"button", isOK ? "ok" : "close"}});
  // Both buttons are logged, but closing ends here without opening anything.
  if (!isOK) return;
  const std::string url = StringOf(shown, "url");
  if (url.empty()) return;
  // An address holding the app's own scheme is handled inside the app and never reaches OpenURL.
  // Without one of the two known actions the press does nothing more.
  if (url.find(selfURLScheme) != std::string::npos) {
    if (url.find("action=loginpopup") != std::string::npos) Account::MembershipManager::OpenLoginPage();
    else if (url.find("action=signuppopup") != std::string::npos) Account::MembershipManager::OpenSignUpPage();
    return;
  }
  OpenURL(shown);
}

void QBEventPopupModule::OpenURL(const QBEventPopupInfo& showEventPopup) {
  std::string target = StringOf(showEventPopup, "url");
  std::string kind = "url";
  // The other app is opened only if the condition has run_installed_app, its check_scheme is a
  // string and that app is detected on the device. Otherwise the web address stays the target, and
  // the log's type tells which was used.
  if (const auto& c = showEventPopup.jtEventPopupCondition(); c && c->is_object()) {
    if (c->contains("run_installed_app") && c->contains("check_scheme") && (*c)["check_scheme"].is_string()) {
      const std::string scheme = (*c)["check_scheme"].get<std::string>();
      if (QBNativeManager::DetectAppInstalled(scheme)) {
        target = scheme;
        kind = "scheme";
      }
    }
  }
  engine::Platform::Urls().Open(target);
  SendLog("patcher_event_ok", EventData{{"event_id", StringOf(showEventPopup, "event_id")}, {"type", kind}});
}

void QBEventPopupModule::SaveHistory(bool isOK) {
  if (lstEventPopup.empty()) return;
  // A copy, since the erase on the next line destroys the element.
  const QBEventPopupInfo shown = lstEventPopup.front();
  lstEventPopup.erase(lstEventPopup.begin());

  const std::string id = StringOf(shown, "event_id");
  std::string type;
  int value = 0;
  if (const auto& expose = shown.jtEventPopupExpose(); expose && expose->is_object()) {
    if (expose->contains("type") && (*expose)["type"].is_string()) type = (*expose)["type"].get<std::string>();
    if (expose->contains("value") && (*expose)["value"].is_number_integer()) {
      const long long v = (*expose)["value"].get<long long>();
      // Clamped before narrowing: 5000000000 becomes 2147483647 instead of wrapping.
      value = static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    }
  }
  const auto& history = QBEventPopupHistoryFileManager::diReadHistory();
  // A stored value wins over the server's, which therefore serves only as the starting count of an
  // event not yet in the history.
  if (auto it = history.find(id); it != history.end()) value = it->second.GetEventExposeValue();

  Clock::TimePoint next = Clock::Now();
  // Each press, ok or close, uses up one showing. A server value of 3 with no history is saved as
  // 2, and the next press reads 2 and saves 1. The test keeps the subtraction from overflowing.
  if (type == "times") {
    next += std::chrono::hours(eventPopupDelayNextTimeHour);
    if (value > INT32_MIN) value -= 1;
  } else if (type == "until_ok") {
    next += std::chrono::hours(eventPopupDelayNextTimeHour);
    // Closing keeps the value as it was; only ok sets it to 0.
    if (isOK) value = 0;
  } else if (type == "period") {
    next += std::chrono::hours(eventPopupExposePeriod);
  }
  std::vector<QBEventPopupHistory> save{QBEventPopupHistory(id, LocalPush::FormatDate(next), value)};
  // Failed events keep their stored entry unchanged, and those without one get none.
  for (const QBEventPopupInfo& failed : lstPromoEventPopup)
    if (auto it = history.find(StringOf(failed, "event_id")); it != history.end()) save.push_back(it->second);
  QBEventPopupHistoryFileManager::CreateSaveHistoryList(save);
  QBEventPopupHistoryFileManager::SaveEventHistoryFile();
}

}  // namespace Quorbel::Util::EventPopup
