/*
 * Looks settings up in two layers of text: activated values win, defaults fill the gaps. The typed
 * readers convert on each call, and unusable text reads as 0 or false.
 */
#include "engine/platform/remote_config.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace engine {

bool RemoteValues::Activate() {
  if (!hasFetched_) return false;
  // Replaces the whole active set, not key by key: a key absent from the new fetch falls back to
  // its default.
  active_ = std::move(fetched_);
  fetched_.clear();
  hasFetched_ = false;
  return true;
}

std::optional<std::string> RemoteValues::Text(const std::string& key) const {
  if (auto it = active_.find(key); it != active_.end()) return it->second;
  if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
  return std::nullopt;
}

int64_t RemoteValues::Int(const std::string& key) const {
  auto text = Text(key);
  if (!text) return 0;
  int64_t value = 0;
  const char* begin = text->data();
  const char* end = begin + text->size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole text must parse: "12" gives 12, but "12px", " 12", "+12" and an overflowing number
  // give 0.
  if (ec != std::errc{} || ptr != end) return 0;
  return value;
}

std::string RemoteValues::String(const std::string& key) const { return Text(key).value_or(""); }

bool RemoteValues::Bool(const std::string& key) const {
  auto text = Text(key);
  if (!text) return false;
  std::string w = *text;
  std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return std::tolower(c); });
  return w == "true" || w == "1" || w == "yes" || w == "on" || w == "t" || w == "y";
}

}  // namespace engine
