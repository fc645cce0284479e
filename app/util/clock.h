// The device's wall clock, replaceable in tests so that date rules (the
// colouring page's seasonal default) can be tried on any day.
#pragma once

#include <chrono>
#include <functional>

namespace Quorbel::Util {

class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  /// The current time: the system clock, or what SetNow installed.
  static TimePoint Now();
  /// Replaces the clock (tests); an empty function restores the system clock.
  /// Reset with the other class-wide state.
  static void SetNow(std::function<TimePoint()> now);
  /// A date and time in the device's local time zone (month 1..12).
  static TimePoint LocalDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  /// The local time zone's offset from UTC at that moment, in whole seconds
  /// (summer time included).
  static long UtcOffsetSeconds(TimePoint when);
};

}  // namespace Quorbel::Util
