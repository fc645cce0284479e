#include "app/util/local_push.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace Quorbel::Util {
namespace {

std::tm LocalTm(Clock::TimePoint when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

int Digits(std::string_view text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

std::string LocalPush::FormatDate(Clock::TimePoint when) {
  const std::tm tm = LocalTm(when);
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

namespace {
constexpr int kLastYear = 2200;
}  // namespace

std::optional<Clock::TimePoint> LocalPush::ParseDate(std::string_view date) {
  if (date.size() != 14) return std::nullopt;
  for (char c : date)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  const int year = Digits(date, 0, 4), month = Digits(date, 4, 2), day = Digits(date, 6, 2);
  const int hour = Digits(date, 8, 2), minute = Digits(date, 10, 2), second = Digits(date, 12, 2);
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // The clock counts nanoseconds and ends in 2262: a later date (a server's "never") is the
  // latest moment it holds, not an overflow.
  if (year > kLastYear) return Clock::TimePoint::max();
  return Clock::LocalDateTime(year, month, day, hour, minute, second);
}

std::string LocalPush::ReminderDate(Clock::TimePoint today, int days) {
  std::tm tm = LocalTm(today);
  // Counting calendar days (not 24-hour steps) keeps the date right across a
  // change of summer time; noon keeps mktime away from the changeover hour.
  tm.tm_mday += days;
  tm.tm_hour = 12;
  tm.tm_min = 0;
  tm.tm_sec = 0;
  tm.tm_isdst = -1;
  std::mktime(&tm);
  char text[40];
  std::snprintf(text, sizeof text, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return std::string(text) + kReminderTime;
}

std::string LocalPush::TermOf(int day) { return kTermPrefix + std::to_string(day); }

}  // namespace Quorbel::Util
