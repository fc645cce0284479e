// The device's push registration: one post of the device's record and its
// messaging token to the push server, and the messaging topics by language,
// country, time zone and app. The topics last subscribed are kept in stored
// preferences ("qb_topic_count", "qb_topic_01", ...); each run unsubscribes
// only what left the set and subscribes only what joined it. A topic whose
// call failed is tried again at the next run.
//
// Registration runs once a run, when the messaging token has arrived
// (OnTokenReceived), on the application services' object so that it outlives
// scene loads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"

namespace Quorbel::Util {

class QBFCMTopicsRegister {
 public:
  static constexpr const char* baseTopicKey = "qb_topic_";
  static constexpr const char* kTopicCountKey = "qb_topic_count";

  /// Token handler: keeps the token; the first token of a run starts the registration.
  static void OnTokenReceived(const std::string& token);
  /// Message handler: "Received a new message from: <sender>".
  static void OnMessageReceived(const std::string& from);

  /// Builds the registration record, posts it and starts the topic update,
  /// without waiting for either. A second call in a run does nothing (logged).
  static void InitUserInfoFCM();
  /// Posts the record; logs "request url : <url> <body>" first and the answer after.
  static engine::Routine RegisterTokenToServer(std::string requestURL, std::string json);
  /// Runs the topic update; an error escaping it is logged "Failed subscript topic : ".
  static void RegisterSubscriptTopics();
  /// The topic update: unsubscribe what left, subscribe what joined, save.
  static engine::Routine InitSubscriptTopics();

  /// The topic set of a device: `language` as the platform gives it ("ko",
  /// "en-GB", "zh-Hant-TW"), `country` upper case, the zone's offset from
  /// UTC in seconds, and the app's package identifier.
  static std::vector<std::string> MakeTopics(std::string_view language, std::string_view country,
                                             long utcOffsetSeconds, std::string_view packageId);
  /// The saved-topic key of a position: 1 -> "qb_topic_01", 10 -> "qb_topic_10".
  static std::string TopicKey(int position);

  /// The registration record as sent (indented JSON, keys in order).
  static const std::string& userInfoText();
  static const std::string& deviceTokekn();
  /// The registration post's address: <push base>/<app id>/subscribe/.
  static std::string RegistrationUrl();

 private:
  static const bool registered;
};

}  // namespace Quorbel::Util
