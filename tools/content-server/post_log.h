// The posts the content server collects (event logs, push registrations):
// kept in memory for the control endpoint and appended, one JSON object per
// line, to a log file when one is given. Thread-safe.
#pragma once

#include <cstddef>
#include <mutex>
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

 private:
  struct Entry {
    long seq;
    std::string time;
    KeptPost post;
  };
  mutable std::mutex mutex_;
  std::string file_;
  long nextSeq_ = 1;
  std::vector<Entry> posts_;
};

}  // namespace tools
