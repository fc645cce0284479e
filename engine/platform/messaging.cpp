/*
 * Checks a topic name byte by byte against the accepted ASCII set.
 */
#include "engine/platform/messaging.h"

#include <cctype>

namespace engine {

bool IsValidTopicName(std::string_view topic) {
  if (topic.empty() || topic.size() > 900) return false;
  for (char ch : topic) {
    unsigned char c = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up are refused before isalnum, whose answer for them depends on the locale.
    if (c >= 0x80 || !(std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '%')) return false;
  }
  return true;
}

}  // namespace engine
