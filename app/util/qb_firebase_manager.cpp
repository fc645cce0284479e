/*
 * Starts the outside services through one asynchronous check and passes analytics calls on to the
 * platform. The answer to the check either connects the token, message and link handlers to the
 * classes that deal with them, or leaves only the remote defaults in place. The app value and the
 * replaceable check share one record, reset with the class state. The event and screen calls do
 * not look at the app value; IsSilenced alone decides whether they send.
 */
#include "app/util/qb_firebase_manager.h"

#include "app/util/qb_fcm_topics_register.h"
#include "app/util/qb_firebase_dynamic_link_reciver.h"
#include "app/util/qb_firebase_remote_config_manager.h"
#include "app/util/qb_setting_app_infomation.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace Quorbel::Util {
namespace {

struct RuntimeState {
  std::optional<QBFirebaseManager::FirebaseApp> app;
  QBFirebaseManager::DependencyCheck check;
};

// A function-local static is built on first use, so the order in which source files initialise
// their statics does not matter here.
RuntimeState& R() {
  static RuntimeState state;
  return state;
}

const bool registered [[maybe_unused]] = engine::ClassState::Register([] { R() = RuntimeState{}; });

void DefaultCheck(std::function<void(const std::string&)> answer) {
  // Posted instead of called directly, so the answer comes after InitRuntime has returned, as it
  // would from a check that takes time.
  engine::Platform::Queue().Post([answer = std::move(answer)] { answer("Available"); });
}

}  // namespace

const std::optional<QBFirebaseManager::FirebaseApp>& QBFirebaseManager::firebaseApp() { return R().app; }

void QBFirebaseManager::SetDependencyCheck(DependencyCheck check) { R().check = std::move(check); }

void QBFirebaseManager::InitRuntime() {
  engine::Log::Info("Firebase init");
  // A copy is called, so replacing or resetting the stored check while it runs does not destroy
  // the function being executed.
  DependencyCheck check = R().check ? R().check : DependencyCheck(DefaultCheck);
  check([](const std::string& status) {
    if (status != "Available") {
      engine::Log::Error(engine::Format("Could not resolve all Firebase dependencies: {0}", {status}));
      // The readers answer their defaults even without the services.
      QBFirebaseRemoteConfigManager::SetDefaultConfig();
      return;
    }
    // The only place that fills the value, so firebaseApp() stays empty until the status is
    // exactly "Available".
    R().app = FirebaseApp{};
    engine::Platform::Analytics().SetCollectionEnabled(true);
    engine::Platform::Messaging().SetTokenHandler(
        [](const std::string& token) { QBFCMTopicsRegister::OnTokenReceived(token); });
    engine::Platform::Messaging().SetMessageHandler(
        [](const engine::PushMessage& message) { QBFCMTopicsRegister::OnMessageReceived(message.from); });
    engine::Platform::LaunchLinks().SetLinkHandler(
        [](const std::string& url) { QBFirebaseDynamicLinkReciver::OnDynamicLinkRecived(url); });
    // The defaults go in before the fetch starts, so a read made while it is under way still finds
    // them.
    QBFirebaseRemoteConfigManager::SetDefaultConfig();
    QBFirebaseRemoteConfigManager::FetchDataAsync();
  });
}

// The platform is asked first, so that other platforms never read the
// settings record for this (a build without one logs its absence elsewhere).
bool QBFirebaseManager::IsSilenced() {
  return engine::Application::platform() == engine::RuntimePlatform::Android &&
         QBSettingAppInfomation::GetCurrentAndroidPlatform() == AndroidPlatform::Amazon;
}

void QBFirebaseManager::SendEventLog(const std::string& eventKey) { SendEventLog(eventKey, nullptr); }

void QBFirebaseManager::SendEventLog(const std::string& eventKey, const Params* diParms) {
  if (IsSilenced()) return;
  if (!diParms) {
    engine::Platform::Analytics().LogEvent(eventKey);
    return;
  }
  engine::AnalyticsParams params;
  params.reserve(diParms->size());
  // Two parameters give two log lines but one LogEvent call; an empty list gives no log line and
  // still sends the event.
  for (const auto& [name, value] : *diParms) {
    params.emplace_back(name, value);
    engine::Log::Info("[Firebase] event : " + eventKey + " / " + name + " / " + value);
  }
  engine::Platform::Analytics().LogEvent(eventKey, params);
}

void QBFirebaseManager::SetScreenView(const std::string& screenName) {
  if (IsSilenced()) return;
  engine::Platform::Analytics().SetScreen(screenName);
}

}  // namespace Quorbel::Util
