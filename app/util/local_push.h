// Dates of local reminders as the application services pass them:
// "yyyyMMddHHmmss" in the device's local time, and the schedule of the
// reminders set up at the first start (days 1, 2, 3, 7 and 14 at 09:00).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/util/clock.h"

namespace Quorbel::Util {

class LocalPush {
 public:
  /// Days after the first start on which a reminder comes, in scheduling order.
  static constexpr std::array<int, 5> kReminderDays{1, 2, 3, 7, 14};
  /// The localisation term of a reminder is this prefix and the day in decimal.
  static constexpr const char* kTermPrefix = "local_noti_day";
  /// The local time of day of every reminder.
  static constexpr const char* kReminderTime = "090000";

  /// "yyyyMMddHHmmss" of a moment in the device's local time zone.
  static std::string FormatDate(Clock::TimePoint when);
  /// The moment of a "yyyyMMddHHmmss" local time; nullopt unless the text is
  /// exactly fourteen digits naming a real date and time of day.
  static std::optional<Clock::TimePoint> ParseDate(std::string_view date);
  /// The calendar day `days` after the local day of `today`, as "yyyyMMdd",
  /// followed by kReminderTime.
  static std::string ReminderDate(Clock::TimePoint today, int days);
  /// "local_noti_day" followed by the day.
  static std::string TermOf(int day);
};

}  // namespace Quorbel::Util
