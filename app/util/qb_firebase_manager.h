// The outside services of analytics, messaging, remote values and delivered
// links: started once a launch (InitRuntime), and the analytics calls, handed
// to the platform's analytics service (on desktop: the log and a file in the
// data folder). An Android build for the Amazon store sends nothing: that
// store's builds carry no analytics service.
//
// Depends on engine/platform (the analytics service) and the identity
// settings (QBSettingAppInfomation: which store the build is for).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quorbel::Util {

class QBFirebaseManager {
 public:
  /// Parameters of an event, in the order they are sent.
  using Params = std::vector<std::pair<std::string, std::string>>;

  /// An event without parameters.
  static void SendEventLog(const std::string& eventKey);
  /// An event with parameters (nullptr: without), each also written to the
  /// log as "[Firebase] event : <event> / <name> / <value>".
  static void SendEventLog(const std::string& eventKey, const Params* diParms);
  static void SendEventLog(const std::string& eventKey, const Params& diParms) {
    SendEventLog(eventKey, &diParms);
  }
  /// The current screen's name, without a screen class.
  static void SetScreenView(const std::string& screenName);

  /// True where analytics stays silent: running on Android with the settings
  /// record naming Amazon as the Android store.
  static bool IsSilenced();

  /// Called once a launch when the first scene has loaded: logs "Firebase
  /// init" and asks whether the services' dependencies are there. When the
  /// answer comes: available, it keeps the app, switches collection on,
  /// attaches the messaging token and message handlers and the link handler,
  /// sets the remote defaults and fetches; otherwise it logs the error
  /// "Could not resolve all Firebase dependencies: <status>" and sets only
  /// the remote defaults, so that the readers still answer them.
  static void InitRuntime();

  /// The services' app once their dependencies answered "Available".
  struct FirebaseApp {
    std::string name = "[DEFAULT]";
  };
  static const std::optional<FirebaseApp>& firebaseApp();

  /// The dependency check: calls `answer` with a status ("Available" or a
  /// reason) on a later frame. The default asks nothing of the desktop (its
  /// stand-ins are always there) and answers "Available" on the next frame;
  /// tests replace it. An empty function restores the default.
  using DependencyCheck = std::function<void(std::function<void(const std::string& status)> answer)>;
  static void SetDependencyCheck(DependencyCheck check);
};

}  // namespace Quorbel::Util
