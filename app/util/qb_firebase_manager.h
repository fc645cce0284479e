// Analytics events and screen names, handed to the platform's analytics
// service (on desktop: the log and a file in the data folder). An Android
// build for the Amazon store sends nothing: that store's builds carry no
// analytics service. The rest of the service start-up (messaging, remote
// values, launch links) joins later.
//
// Depends on engine/platform (the analytics service) and the identity
// settings (QBSettingAppInfomation: which store the build is for).
#pragma once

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
};

}  // namespace Quorbel::Util
