#include "app/util/clock.h"

#include <ctime>

#include "engine/core/class_state.h"

namespace Quorbel::Util {
namespace {

std::function<Clock::TimePoint()>& NowFunction() {
  static std::function<Clock::TimePoint()> now;
  return now;
}

const bool registered [[maybe_unused]] = engine::ClassState::Register([] { NowFunction() = nullptr; });

}  // namespace

Clock::TimePoint Clock::Now() {
  const auto& now = NowFunction();
  return now ? now() : std::chrono::system_clock::now();
}

void Clock::SetNow(std::function<TimePoint()> now) { NowFunction() = std::move(now); }

Clock::TimePoint Clock::LocalDateTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;  // let the time zone say whether summer time applies that day
  const std::time_t seconds = std::mktime(&tm);
  // The clock counts nanoseconds and ends in 2262: a later date (a server's
  // 9999-12-31 for "no end") is the clock's end, not an overflow.
  constexpr auto kLast = std::chrono::duration_cast<std::chrono::seconds>(TimePoint::max().time_since_epoch()).count();
  if (seconds >= kLast) return TimePoint::max();
  if (seconds <= -kLast) return TimePoint::min();
  return std::chrono::system_clock::from_time_t(seconds);
}

long Clock::UtcOffsetSeconds(TimePoint when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  return static_cast<long>(local.tm_gmtoff);
}

}  // namespace Quorbel::Util
