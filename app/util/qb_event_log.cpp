/*
 * Builds usage events, stamping new ones with the local time and an identifier, while the second
 * constructor restores a stored event and keeps the time and identifier it is given.
 */
#include "app/util/qb_event_log.h"

#include <cstdint>
#include <ctime>

#include "engine/core/random.h"

namespace Quorbel::Util {

QBEventLog::QBEventLog(std::string name, std::optional<EventData> data)
    : name(std::move(name)), time(FormatTime(Clock::Now())), data(std::move(data)), uid(NewUid()) {}

QBEventLog::QBEventLog(std::string name, std::string time, std::optional<EventData> data, std::string uid)
    : name(std::move(name)), time(std::move(time)), data(std::move(data)), uid(uid.empty() ? NewUid() : std::move(uid)) {}

std::string QBEventLog::NewUid() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (int half = 0; half < 2; ++half) {
    const std::uint64_t bits = engine::Random::UniqueBits();
    // The highest four bits come first, so each 64-bit half gives 16 digits, leading zeros
    // included, and the text is 32 long for any value.
    for (int shift = 60; shift >= 0; shift -= 4) text.push_back(kHex[(bits >> shift) & 0xf]);
  }
  return text;
}

std::string QBEventLog::FormatTime(Clock::TimePoint when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace Quorbel::Util
