/*
 * Builds the one-line log text of an event, turning each newline in a value into a visible \n so
 * that it cannot split the line.
 */
#include "engine/platform/analytics.h"

namespace engine {

std::string AnalyticsEventLine(const std::string& name, const AnalyticsParams& params) {
  std::string line = "[analytics] event " + name;
  for (const auto& [key, value] : params) {
    line += " " + key + "=";
    for (char c : value) line += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return line;
}

}  // namespace engine
