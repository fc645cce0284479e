/*
 * Runs the application's start-up work and passes events on to whichever sender is in use. Start
 * chooses the platform implementation, then registers the test-mode query, then handles the
 * first-open steps, which use that implementation for the reminders. The editor choice, account
 * starter and event sender live in one class-wide record outside the object, so they can be set
 * before it exists and are reset together. Events go through SendEvent, which prefers the
 * replacement sender over QBLogSender.
 */
#include "app/util/qb_application.h"

#include <exception>
#include <stdexcept>

#include "app/util/device_language.h"
#include "app/util/local_push.h"
#include "app/util/qb_desktop_application.h"
#include "app/util/qb_editor_application.h"
#include "app/util/qb_language_manager.h"
#include "app/util/qb_log_sender.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/server_settings.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/data/localization.h"
#include "engine/data/player_prefs.h"

namespace Quorbel::Util {
namespace {

// The choices made from outside through the static setters. An empty function means no account
// module to start, or the standard event sender.
struct ApplicationState {
  bool useEditor = false;
  std::function<void()> accountStarter;
  QBApplication::EventSender sender;
};

ApplicationState& S() {
  static ApplicationState state;
  return state;
}

// Assigning a fresh record returns the three choices to their defaults in one step, so a field
// added to the record is reset too.
const bool registered [[maybe_unused]] = engine::ClassState::Register([] { S() = ApplicationState(); });

// The settings record asks for test mode while it builds the version record's
// address; the implementation in use answers once there is one.
bool AskTestMode() {
  // `application` is null until Start has run; before that the answer comes from ServerSettings.
  QBApplication* app = QBApplication::Instance();
  if (app && app->application) return app->application->IsTestMode();
  return ServerSettings::TestMode();
}

}  // namespace

void QBApplication::InitApplication() {
  if (QBApplication* app = Instance()) engine::Log::Info(app->gameObject()->name() + " is init.");
}

void QBApplication::InitSDK() {
  try {
    if (S().accountStarter) S().accountStarter();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("[Exception] ") + e.what());
  }
}

void QBApplication::Start() {
  // Either condition is enough, so the stub can also be forced on a platform other than the
  // editor.
  const bool editor = S().useEditor || engine::Application::platform() == engine::RuntimePlatform::Editor;
  if (editor)
    application = QBEditorApplication::Instance();
  else
    application = QBDesktopApplication::Instance();
  QBSettingAppInfomation::SetTestModeQuery(AskTestMode);
  // Comes after `application` is set, because SettingLocalNoti schedules nothing while it is null.
  AppFirstOpen();
}

void QBApplication::AppFirstOpen() {
  try {
    StartRoutine(SendEvent("start_app", EventData{{"pu", std::string("y")}}), "SendEventLog start_app");
    // "start_app" has already been started by now, so it goes out on every start, while the steps
    // below run only while the stored mark is 0.
    if (engine::PlayerPrefs::GetInt(kFirstOpenKey) != 0) return;
    StartRoutine(SendEvent("ubid"), "SendEventLog ubid");
    StartRoutine(SettingLocalNoti(), "SettingLocalNoti");
    // The mark is saved before the date is formatted, so an exception from the formatting cannot
    // bring the first-open steps back on the next start.
    engine::PlayerPrefs::SetInt(kFirstOpenKey, 1);
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::SetString(kFirstOpenTimeKey, LocalPush::FormatDate(Clock::Now()));
    engine::PlayerPrefs::Save();
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
  }
}

engine::Routine QBApplication::SettingLocalNoti() {
  if (QBLanguageManager::IsUsableLanguage(SystemDeviceLanguage()) && application) {
    const Clock::TimePoint today = Clock::Now();
    // Reminder ids count positions, not days: for days 1, 2, 3, 7 and 14 they are 1 to 5, so day 7
    // gets id 4.
    int i = 1;
    for (int day : LocalPush::kReminderDays) {
      const std::string date = LocalPush::ReminderDate(today, day);
      const std::string text = engine::Localization::Get(LocalPush::TermOf(day));
      try {
        application->AddLocalPush(i, date, text);
      } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        // Ends this routine (the engine logs it); the first-open marks are
        // written by the caller all the same.
        throw std::runtime_error(kLocalNotiError);
      }
      ++i;
    }
  }
  // This is the only coroutine keyword in the body, so it is what makes the function a routine at
  // all.
  co_await engine::NextFrame();
}

engine::Routine QBApplication::SendEvent(std::string eventName, std::optional<EventData> data) {
  if (S().sender) return S().sender(std::move(eventName), std::move(data));
  return QBLogSender::SendEventLog(std::move(eventName), std::move(data));
}

void QBApplication::SetUseEditorApplication(bool useEditor) { S().useEditor = useEditor; }

bool QBApplication::UseEditorApplication() { return S().useEditor; }

void QBApplication::SetAccountModuleStarter(std::function<void()> starter) { S().accountStarter = std::move(starter); }

void QBApplication::SetEventSender(EventSender sender) { S().sender = std::move(sender); }

void QBApplication::StartEventLog(std::string eventName, std::optional<EventData> data) {
  QBApplication* app = Instance();
  if (!app) {
    engine::Log::Warning("event " + eventName + " not sent: no application services");
    return;
  }
  // The name is moved away here, so the warning above has to use it first.
  app->StartRoutine(app->SendEvent(std::move(eventName), std::move(data)), "SendEventLog");
}

}  // namespace Quorbel::Util
