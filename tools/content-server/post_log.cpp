/*
 * Records posts in memory and optionally as lines of a log file, and tallies the events inside
 * accepted event-log posts. Keep() numbers and stamps a post, has its events counted, writes its
 * line and then stores it; ToJson() builds the same objects from the stored posts. Identifiers and
 * totals live apart from the post list, so clearing the list does not make an old event count as
 * new. One mutex covers all of this state.
 */
#include "post_log.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>

namespace tools {
namespace {

// The sizes are compared first because std::equal here gets no end for b and would read past a
// shorter one. The casts matter since std::tolower is undefined for negative char values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Credentials are never written out, not even by a test server.
bool IsCredential(std::string_view name) {
  static constexpr std::array<std::string_view, 3> kNames = {"Authorization", "Proxy-Authorization", "Cookie"};
  // Header names do not depend on case, so "cookie" has to match as well as "Cookie".
  return std::any_of(kNames.begin(), kNames.end(), [&](std::string_view n) { return EqualsNoCase(n, name); });
}

std::string UtcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // Fills the caller's own std::tm rather than the shared buffer std::gmtime may use, so other
  // threads cannot overwrite it.
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// A negative `events` marks a post that was not read for events; its object then has neither
// "events" nor "repeats", which differs from a count of 0.
nlohmann::ordered_json ToObject(long seq, const std::string& time, const KeptPost& post, long events, long repeats) {
  nlohmann::ordered_json headers = nlohmann::ordered_json::object();
  for (const auto& [name, value] : post.headers) {
    const std::string shown = IsCredential(name) ? "***" : value;
    if (headers.contains(name)) {
      // A repeated header is joined with a comma instead of replacing the first one. Masking
      // happens before the joining, so two Cookie headers give "***, ***".
      headers[name] = headers[name].get<std::string>() + ", " + shown;
    } else {
      headers[name] = shown;
    }
  }
  nlohmann::ordered_json object = {{"seq", seq},         {"time", time},        {"method", post.method},
                                    {"path", post.path},  {"headers", headers},  {"body", post.body},
                                    {"status", post.status}, {"fault", post.fault}};
  if (events >= 0) {
    object["events"] = events;
    object["repeats"] = repeats;
  }
  return object;
}

// Indent -1 keeps the JSON on one line, and line breaks inside strings are escaped, so each logged
// post takes exactly one line.
std::string Dump(const nlohmann::ordered_json& json) {
  // A body that is not UTF-8 is still logged, with U+FFFD for the bad bytes.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

PostLog::PostLog(std::string file) : file_(std::move(file)) {}

// Changes counts_ and recorded_ without locking: the caller must hold mutex_. On an early return
// entry.events stays -1.
void PostLog::CountEvents(Entry& entry) {
  if (entry.post.path != "/q.php" || entry.post.status != 200) return;
  std::string_view body = entry.post.body;
  if (body.substr(0, 5) == "data=") body.remove_prefix(5);
  // With exceptions off, a body that is not JSON gives a discarded value, which fails the
  // is_object() test below.
  const nlohmann::json form = nlohmann::json::parse(body, nullptr, false);
  if (!form.is_object() || !form.contains("log") || !form["log"].is_array()) return;
  // From here on the post counts as an event log, so an empty "log" array is reported with 0
  // events.
  entry.events = 0;
  for (const nlohmann::json& event : form["log"]) {
    ++entry.events;
    ++counts_.events;
    const auto uid = event.is_object() ? event.find("log_uid") : event.end();
    // insert() both looks up and records, and its second is false for a known identifier. An event
    // without a string "log_uid" cannot be compared and counts as unique. For new identifiers a,
    // b, a in one post: 3 events, 2 unique, 1 repeat.
    if (uid != event.end() && uid->is_string() && !recorded_.insert(uid->get<std::string>()).second) {
      ++entry.repeats;
      ++counts_.repeats;
    } else {
      ++counts_.unique;
    }
  }
}

bool PostLog::Keep(KeptPost post) {
  // Held through the file write too, so lines reach the file in the order of their seq.
  std::lock_guard lock(mutex_);
  Entry entry{nextSeq_++, UtcNow(), std::move(post)};
  CountEvents(entry);
  bool written = true;
  if (!file_.empty()) {
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    out << Dump(ToObject(entry.seq, entry.time, entry.post, entry.events, entry.repeats)) << '\n';
    // Also false when the file could not be opened. The post is still kept in memory below, so a
    // failed write loses only the line.
    written = static_cast<bool>(out.flush());
  }
  posts_.push_back(std::move(entry));
  return written;
}

std::string PostLog::ToJson(std::string_view path) const {
  std::lock_guard lock(mutex_);
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const Entry& entry : posts_) {
    if (path.empty() || entry.post.path == path) array.push_back(ToObject(entry.seq, entry.time, entry.post, entry.events, entry.repeats));
  }
  return Dump(array);
}

std::size_t PostLog::Clear() {
  std::lock_guard lock(mutex_);
  const std::size_t count = posts_.size();
  // nextSeq_ is not reset, so later posts go on with higher numbers.
  posts_.clear();
  return count;
}

std::size_t PostLog::Count() const {
  std::lock_guard lock(mutex_);
  return posts_.size();
}

}  // namespace tools

namespace tools {

EventCounts PostLog::Events() const {
  // Copying under the lock gives three counts that belong together: events equals unique plus
  // repeats.
  std::lock_guard lock(mutex_);
  return counts_;
}

}  // namespace tools
