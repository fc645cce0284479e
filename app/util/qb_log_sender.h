// Reports usage events to the maker's event-log collector. Each report is one
// form post: a fixed block of facts about the device and the app, gathered
// once per process, and a list of events.
//
// Every event is stored (EventLogStore, in the local data folder) before it
// is posted and forgotten only once the collector answered 200 for the post
// that carried it; a post that fails leaves its events stored, to travel with
// a later send. Posts go one at a time, oldest events first, at most 500
// events or 256 KiB each; a 413 halves the next post. Each event carries its
// identifier as the member "log_uid" of its "log" object, so a collector can
// drop an event it has already recorded (one whose answer the app never saw).
//
//   owner->StartRoutine(QBLogSender::SendEventLog("start_app", EventData{{"pu", "y"}}));
//
// Callers start the routine on an object that outlives their scene (the
// application services) or on their own, and do not wait for it. A send whose
// routine is stopped before the collector answered (its object destroyed, the
// engine shut down) aborts the post; its events stay stored. Main
// thread only; several sends may be in flight at once.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/util/qb_event_log.h"
#include "engine/core/routine.h"

namespace Quorbel::Util {

class QBLogSender {
 public:
  static constexpr const char* failedEventLogListFile = "send_failed_event.json";
  static constexpr const char* kContentType = "application/x-www-form-urlencoded";
  /// A collector that has not answered by then counts as failed, so that a
  /// hung connection cannot hold events until the process ends.
  static constexpr double kDefaultTimeoutSeconds = 30.0;
  /// The bounds of one post.
  static constexpr std::size_t kPostEvents = 500;
  static constexpr std::size_t kPostBytes = 256 * 1024;
  /// The member of each "log" object that carries the event's identifier.
  static constexpr const char* kUidMember = "log_uid";

  /// The facts every post carries, in the post's key order.
  struct UserData {
    std::string cms_id;   // the app id on the maker's servers
    std::string lang;     // the device's language, "ko"
    std::string country;  // the device's country in lower case, "kr"
    int timezone = 0;     // the local zone's offset from UTC in seconds, when gathered
    std::string os;       // "android", "iOS", else the engine's platform name
    std::string os_ver;
    std::string id;       // the device's identifier as the platform supplies it
    std::string device;   // the device's model
    std::string app_ver;
    std::string app_id;   // the store id of the build
    std::optional<std::string> variant;  // "gals"/"galtab", "iphone"/"ipad", or none off phones
  };

  /// What only the platform knows. The desktop's: the kernel's release, an
  /// identifier made at random on first use and kept in stored preferences
  /// (nothing of the machine's own), and the machine's product name.
  struct PlatformFacts {
    std::string osVersion;
    std::string deviceId;
    std::string deviceModel;
  };

  /// Sends one event made now; once the send has ended, makes sure the time
  /// keeper (TimeChecker) exists.
  static engine::Routine SendEventLog(std::string eventName, std::optional<EventData> data = std::nullopt);
  /// Sends a ready event.
  static engine::Routine SendEventLog(QBEventLog eventLog);
  /// Stores the events, then sends every stored event (oldest first, in bounded
  /// posts) unless a send is already doing that; ends when that pass ends.
  static engine::Routine SendEventLog(std::vector<QBEventLog> eventLogList);

  /// Gathers the facts of the user block (done by the first send by itself).
  static void SetUserData();
  static bool isUserDataSetted();
  static const UserData& userData();

  /// "data=" and the indented JSON object of the facts and the "log" array,
  /// as the collector receives it (not percent-encoded).
  static std::string BuildPostBody(const UserData& user, const std::vector<QBEventLog>& events);

  /// The failed-event file of the single-file form,
  /// <persistent data>/my_app_data/send_failed_event.json: taken over into
  /// the store at the first send.
  static std::string FailedEventFilePath();
  /// The store's folder, <persistent data>/my_app_data/event_log_queue.
  static std::string StoreFolderPath();
  /// The events not yet delivered, oldest first (stored, then any the disk refused).
  static std::vector<QBEventLog> ReadFailedEvents();

  /// The bounds of the next post (tests; a 413 halves them for the rest of
  /// the run). Reset with the class-wide state.
  static void SetPostLimits(std::size_t maxEvents, std::size_t maxBytes);
  static std::size_t postEventLimit();

  /// The limit for one post in seconds (0: none). Reset with the class-wide state.
  static void SetRequestTimeout(double seconds);
  /// Replaces the platform's facts (tests, other platforms); an empty function
  /// restores the desktop's.
  static void SetPlatformFacts(std::function<PlatformFacts()> facts);
};

}  // namespace Quorbel::Util
