#include "app/util/qb_event_log.h"

#include <ctime>

namespace Quorbel::Util {

QBEventLog::QBEventLog(std::string name, std::optional<EventData> data)
    : name(std::move(name)), time(FormatTime(Clock::Now())), data(std::move(data)) {}

QBEventLog::QBEventLog(std::string name, std::string time, std::optional<EventData> data)
    : name(std::move(name)), time(std::move(time)), data(std::move(data)) {}

std::string QBEventLog::FormatTime(Clock::TimePoint when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace Quorbel::Util
