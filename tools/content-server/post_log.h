// The posts the content server collects (event logs, push registrations):
// kept in memory for the control endpoint and appended, one JSON object per
// line, to a log file when one is given. Thread-safe.
//
// An event-log post the collector accepted is read for its events: one whose
// "log_uid" was recorded before is a repeat (a post sent again because its
// answer never reached the app) and is dropped, counted in the post's record
// as "repeats" and in the totals (/_control/events). Clear() keeps what was
// recorded, as a real collector would.
#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

struct KeptPost {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int status = 0;     // what the server answered (0: no answer, the connection was dropped)
  std::string fault;  // the fault played on it, "" when none
};

/// What the event-log collector made of the posts it accepted (answered 200).
struct EventCounts {
  std::size_t events = 0;   // every event of an accepted post
  std::size_t unique = 0;   // those recorded: new identifiers, or none given
  std::size_t repeats = 0;  // those dropped: an identifier already recorded
};

class PostLog {
 public:
  /// `file` may be "": then posts are only kept in memory.
  explicit PostLog(std::string file);

  /// Keeps a post; false when its line could not be written to the file.
  bool Keep(KeptPost post);
  /// The kept posts whose path equals `path` (all when "") as a JSON array
  /// of {"seq", "time", "method", "path", "headers", "body", "status", "fault"}.
  std::string ToJson(std::string_view path) const;
  /// Forgets the kept posts (the file keeps its lines); returns how many.
  std::size_t Clear();
  std::size_t Count() const;
  EventCounts Events() const;

 private:
  struct Entry {
    long seq;
    std::string time;
    KeptPost post;
    long events = -1;  // -1: not an accepted event-log post
    long repeats = 0;
  };
  void CountEvents(Entry& entry);
  mutable std::mutex mutex_;
  std::string file_;
  long nextSeq_ = 1;
  std::vector<Entry> posts_;
  std::set<std::string> recorded_;  // identifiers of the events recorded so far
  EventCounts counts_;
};

}  // namespace tools
