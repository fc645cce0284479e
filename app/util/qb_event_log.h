// One usage event for the maker's event-log server: its name, the local time
// it was made at ("yyyy-MM-dd HH:mm:ss") and its own fields, in the order
// they were given. Field values are texts or whole numbers.
//
//   QBEventLog event("patcher_event", EventData{{"event_id", "12"}, {"button", "ok"}});
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/util/clock.h"

namespace Quorbel::Util {

using EventValue = std::variant<std::string, long long>;
/// An event's fields in order. Never "event" or "time": the post uses those names.
using EventData = std::vector<std::pair<std::string, EventValue>>;

class QBEventLog {
 public:
  /// An event stamped with the current local time (Clock::Now()).
  explicit QBEventLog(std::string name, std::optional<EventData> data = std::nullopt);
  /// An event as it was stored, with the time it was made at (and its
  /// identifier; a new one when none is given).
  QBEventLog(std::string name, std::string time, std::optional<EventData> data, std::string uid = "");

  std::string name;
  std::string time;
  std::optional<EventData> data;  // nullopt: the event has no fields
  /// Made with the event and kept with it while it is stored and sent again,
  /// so that a collector can tell a repeat from a new event.
  std::string uid;

  /// A new identifier: 128 bits from the engine's unique source, in hex.
  static std::string NewUid();

  /// "yyyy-MM-dd HH:mm:ss" in the device's local time zone.
  static std::string FormatTime(Clock::TimePoint when);

  /// Same name, time and fields (the identifier is left out: two events made
  /// alike are alike).
  friend bool operator==(const QBEventLog& a, const QBEventLog& b) {
    return a.name == b.name && a.time == b.time && a.data == b.data;
  }
};

}  // namespace Quorbel::Util
