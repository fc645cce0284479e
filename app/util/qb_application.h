// The application services object: one scene object kept across scene loads,
// holding the platform implementation in use (`application`) and doing the
// work of each start: the event "start_app", and on the first start after
// installation the event "ubid", the reminders of days 1, 2, 3, 7 and 14 and
// the first-open marks ("isFirstOpenApp", "isFirstOpenAppTime").
//
// The runtime calls QBApplication::InitApplication() once the first scene has
// loaded; the title scene calls InitSDK().
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/util/iqb_application.h"
#include "app/util/qb_event_log.h"
#include "app/util/scene_singleton.h"
#include "engine/core/routine.h"

namespace Quorbel::Util {

class QBApplication : public SceneSingleton<QBApplication> {
 public:
  static constexpr const char* kFirstOpenKey = "isFirstOpenApp";
  static constexpr const char* kFirstOpenTimeKey = "isFirstOpenAppTime";
  static constexpr const char* kLocalNotiError = "Faild register local notification";

  /// How an event is sent (QBLogSender::SendEventLog unless replaced).
  using EventSender = std::function<engine::Routine(std::string eventName, std::optional<EventData> data)>;

  const char* TypeName() const override { return "QBApplication"; }

  /// Makes sure the object exists and logs "<its object's name> is init.".
  static void InitApplication();
  /// Starts the account module (SetAccountModuleStarter); a failure is logged
  /// as "[Exception] " and its message.
  void InitSDK();

  /// Picks the implementation (the development-machine stub with
  /// SetUseEditorApplication(true) or on RuntimePlatform::Editor, else the
  /// desktop's), lets the settings record's test-mode query ask it, then
  /// AppFirstOpen().
  void Start() override;

  /// Sends "start_app" {"pu": "y"}; on the first start after installation
  /// also "ubid", starts SettingLocalNoti and writes the first-open marks.
  /// Errors are logged, not passed on.
  void AppFirstOpen();
  /// Schedules the five reminders when the device's language is usable, then
  /// waits one frame. A reminder that cannot be scheduled is logged, the
  /// routine fails with "Faild register local notification" and the later
  /// ones are not scheduled.
  engine::Routine SettingLocalNoti();

  /// The implementation in use, set when the object first starts.
  IQBApplication* application = nullptr;
  /// Set by the main menu after its first entry in this run.
  bool isFirstOpenToday = false;

  /// The development-machine stub instead of the desktop services (--editor);
  /// read when the object first starts. Reset with the class-wide state.
  static void SetUseEditorApplication(bool useEditor);
  static bool UseEditorApplication();
  /// What InitSDK starts; empty: nothing to start.
  static void SetAccountModuleStarter(std::function<void()> starter);
  /// Replaces the event sender (an empty function restores the real one).
  static void SetEventSender(EventSender sender);
  /// Starts an event-log send on this object (through the event sender) and
  /// returns at once, so the send outlives the caller's scene; logged and
  /// dropped when there is no engine.
  static void StartEventLog(std::string eventName, std::optional<EventData> data = std::nullopt);

 private:
  engine::Routine SendEvent(std::string eventName, std::optional<EventData> data = std::nullopt);
};

}  // namespace Quorbel::Util
