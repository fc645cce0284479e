/*
 * Judges one event record against the clock, the device and the stored history. The constructor
 * takes the "condition" object and rereads the history file. IsValidShow then combines the results
 * of the single checks. Most checks treat a missing optional value as a pass, while a missing
 * "event_id" or "url" ends the judgement with an exception. The period and exposure checks share
 * the history map, so an event with an entry there is judged differently from one without.
 */
#include "app/util/eventpopup/qb_event_popup_condition_checker.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "app/account/membership_manager.h"
#include "app/util/eventpopup/qb_event_popup_history_file_manager.h"
#include "app/util/local_push.h"
#include "app/util/qb_application.h"
#include "app/util/qb_native_manager.h"
#include "app/util/qb_setting_app_infomation.h"
#include "engine/core/log.h"
#include "engine/data/player_prefs.h"

namespace Quorbel::Util::EventPopup {
namespace {

using namespace std::chrono_literals;

// Dates that do not parse count as the earliest time, so they never hold an
// event back.
Clock::TimePoint ParseOrEarliest(const std::string& text) {
  return LocalPush::ParseDate(text).value_or(Clock::TimePoint::min());
}

// A value that is not a list contains nothing. The country check relies on this: a malformed
// "allowed_country" shuts every country out, a malformed "restricted_country" shuts none out.
bool ContainsString(const nlohmann::json& list, const std::string& value) {
  if (!list.is_array()) return false;
  for (const nlohmann::json& item : list)
    if (item.is_string() && item.get_ref<const std::string&>() == value) return true;
  return false;
}

}  // namespace

// Both arguments are held by reference and must outlive the checker.
QBEventPopupConditionChecker::QBEventPopupConditionChecker(const QBEventPopupInfo& info,
                                                           const QBEventPopupUserData& userData)
    : eventPopupInfo(info), eventPopupUserData(userData) {
  if (const auto& condition = info.jtEventPopupCondition()) {
    if (condition->is_object()) joEventPopupConditions = condition;
    else engine::Log::Warning("event popup: \"condition\" is not an object: " + condition->dump());
  }
  // Saving the history writes the file but leaves the read map alone, so this reread is what makes
  // showings saved earlier count here.
  QBEventPopupHistoryFileManager::ReadEventHistoryFile();
}

// The reference points into the event record and is valid as long as that record lives.
const std::string& QBEventPopupConditionChecker::EventId() const {
  const std::string* id = eventPopupInfo.GetString("event_id");
  if (!id) throw QBEventPopupError("event_id is null");
  return *id;
}

bool QBEventPopupConditionChecker::IsValidShow() {
  // Every check runs, so that each one's log lines and errors always come.
  bool ok = CheckConditionPeriod();
  // The call stands left of && on purpose: "ok && CheckConditionLanguage()" would skip the check
  // once ok is false.
  ok = CheckConditionLanguage() && ok;
  ok = CheckConditionExpose() && ok;
  ok = CheckConditionFirstOpenTime() && ok;
  ok = CheckConditionLoginUser() && ok;
  // The last three checks dereference joEventPopupConditions without a test, so they may run only
  // when it is set.
  if (joEventPopupConditions) {
    ok = CheckConditionCountry() && ok;
    ok = CheckConditionPaidUser() && ok;
    ok = CheckConditionAppInstalled() && ok;
  }
  return ok;
}

bool QBEventPopupConditionChecker::CheckConditionPeriod() {
  const std::string* start = eventPopupInfo.GetString("start_date");
  const std::string* end = eventPopupInfo.GetString("end_date");
  if (!start || !end) return false;
  Clock::TimePoint S = ParseOrEarliest(*start);
  const Clock::TimePoint E = ParseOrEarliest(*end);
  const auto& history = QBEventPopupHistoryFileManager::diReadHistory();
  // The recorded next time replaces start_date altogether. With a start on day 1, a next time of
  // day 10 and an end on day 20, the event is refused on day 5 and allowed from day 10.
  if (auto it = history.find(EventId()); it != history.end()) S = ParseOrEarliest(it->second.GetEventNextTime());
  const Clock::TimePoint now = eventPopupUserData.presentDateTime();
  // The start belongs to the window and the end does not: at exactly end_date the event is over.
  return now < E && now >= S;
}

bool QBEventPopupConditionChecker::CheckConditionLanguage() {
  const auto& languages = eventPopupInfo.jtEventPopupLanguage();
  // A missing list passes everyone, but an empty list passes no one, as the loop then finds no
  // match.
  if (!languages || !languages->is_array()) {
    engine::Log::Debug("event popup: no language list, every language passes");
    return true;
  }
  for (const nlohmann::json& entry : *languages) {
    // A malformed entry lets every language pass, and the entries after it are not looked at.
    if (!entry.is_string() || entry.get_ref<const std::string&>().size() < 2) {
      engine::Log::Warning("event popup: a language entry that is not a language tag: " + entry.dump());
      return true;
    }
    // Just the first two characters count: "pt-BR" is compared as "pt".
    if (entry.get_ref<const std::string&>().substr(0, 2) == eventPopupUserData.languageCode()) return true;
  }
  return false;
}

bool QBEventPopupConditionChecker::CheckConditionExpose() {
  const auto& history = QBEventPopupHistoryFileManager::diReadHistory();
  auto it = history.find(EventId());
  // An event with no history passes before its exposure type is read, so a record without
  // "expose.type" throws only once it has a history entry.
  if (it == history.end()) return true;
  const auto& expose = eventPopupInfo.jtEventPopupExpose();
  if (!expose || !expose->is_object() || !expose->contains("type") || !(*expose)["type"].is_string())
    throw QBEventPopupError("expose.type is null");
  const std::string& type = (*expose)["type"].get_ref<const std::string&>();
  // These two types use up a count: 1 left still shows, 0 does not. Other types pass whatever the
  // count is.
  if (type == "times" || type == "until_ok") return it->second.GetEventExposeValue() > 0;
  return true;
}

bool QBEventPopupConditionChecker::CheckConditionFirstOpenTime() {
  QBApplication* services = QBApplication::Existing();
  if (services && services->application && services->application->IsTestModeNonMessage()) return true;
  if (!engine::PlayerPrefs::HasKey(QBApplication::kFirstOpenTimeKey)) return true;
  auto first = LocalPush::ParseDate(engine::PlayerPrefs::GetString(QBApplication::kFirstOpenTimeKey));
  // A missing or unreadable first-open time does not hold the event back. With a first opening at
  // 10:00, the check passes from 12:00 on, that minute included.
  if (!first) return true;
  // Subtracted from now: a first-open time read back as the latest moment must not overflow.
  return eventPopupUserData.presentDateTime() - 2h >= *first;
}

// Only a url that holds the app's own scheme and a login or signup action depends on the sign-in
// state; other urls pass.
bool QBEventPopupConditionChecker::CheckConditionLoginUser() {
  const std::string* url = eventPopupInfo.GetString("url");
  if (!url) throw QBEventPopupError("url is null");
  const std::string& scheme = QBSettingAppInfomation::Instance().AppURLScheme;
  if (url->find(scheme) == std::string::npos) return true;
  if (url->find("action=loginpopup") != std::string::npos || url->find("action=signuppopup") != std::string::npos)
    return !Account::MembershipManager::IsLoggedIn();
  return true;
}

bool QBEventPopupConditionChecker::CheckConditionCountry() {
  const nlohmann::json& c = *joEventPopupConditions;
  const std::string& country = eventPopupUserData.countryCode();
  // The allowed list takes precedence: when it is present, "restricted_country" is not read.
  if (c.contains("allowed_country")) return ContainsString(c["allowed_country"], country);
  if (c.contains("restricted_country")) return !ContainsString(c["restricted_country"], country);
  return true;
}

bool QBEventPopupConditionChecker::CheckConditionPaidUser() {
  const nlohmann::json& c = *joEventPopupConditions;
  if (!c.contains("paid")) return true;
  const nlohmann::json& paid = c["paid"];
  // A "paid" member with other text, or one that is not text, refuses the event.
  return paid.is_string() && (paid.get_ref<const std::string&>() == "paid" || paid.get_ref<const std::string&>() == "both");
}

bool QBEventPopupConditionChecker::CheckConditionAppInstalled() {
  const nlohmann::json& c = *joEventPopupConditions;
  // Both members are needed for a decision; with one missing the event passes.
  if (!c.contains("installed") || !c.contains("check_scheme")) return true;
  const std::string scheme = c["check_scheme"].is_string() ? c["check_scheme"].get<std::string>() : std::string();
  const bool installed = QBNativeManager::DetectAppInstalled(scheme);
  const std::string rule = c["installed"].is_string() ? c["installed"].get<std::string>() : std::string();
  // "intalled" is the spelling the server sends; "installed" is not a rule.
  if (rule == "intalled") return installed;
  if (rule == "not") return !installed;
  return true;
}

}  // namespace Quorbel::Util::EventPopup
