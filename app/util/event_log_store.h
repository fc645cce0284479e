// The events the event log has not yet seen delivered, kept on disk until the
// collector answered 200 for the post that carried them. They live in a
// folder of small files in the failed-event form ({"failed_event": [...]},
// each event with "name", "time", "data" and "uid"), named by a rising
// number, oldest first. Small files keep every change cheap and atomic: new
// events go to the newest file, a delivered post removes its events from
// the oldest ones, and no operation reads more than one post's worth, so a
// backlog of any size takes bounded memory.
//
// A "send_failed_event.json" of an earlier version is taken over once, read
// as a stream (a 100 MB file does not have to fit in memory), and its events
// get identifiers made from their place and content, so that a take-over
// interrupted by a kill and done again gives the same identifiers.
//
// Every write goes through engine::FileIO: after a kill at any instant each
// file is whole, old or new. Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/util/qb_event_log.h"
#include "engine/core/file_io.h"

namespace Quorbel::Util {

class EventLogStore {
 public:
  /// At most this many events, or this many bytes of JSON, in one file.
  static constexpr std::size_t kFileEvents = 500;
  static constexpr std::size_t kFileBytes = 256 * 1024;

  explicit EventLogStore(std::string folder);

  const std::string& folder() const { return folder_; }

  /// Keeps the events after every stored one. Fails, with the reason, when
  /// they could not be written (a full disk): then nothing of them is kept.
  engine::FileResult Add(const std::vector<QBEventLog>& events);

  /// The oldest stored events, in order: at most `maxEvents`, and no more
  /// than `maxBytes` of "log" entries (at least one event when any is stored).
  std::vector<QBEventLog> Oldest(std::size_t maxEvents, std::size_t maxBytes);

  /// Removes the stored events with these identifiers (those delivered).
  engine::FileResult Forget(const std::vector<std::string>& uids);

  /// Moves an event the collector refuses even alone (413) out of the way:
  /// into "<folder>_refused/", where it neither blocks the queue nor is lost.
  /// Returns where it went.
  engine::FileResult Refuse(const QBEventLog& event, std::string* keptAs = nullptr);

  /// Every stored event in order (tests, small stores only).
  std::vector<QBEventLog> All();
  bool Empty();

  /// Takes over a failed-event file of the old single-file form: its
  /// events are added, then the file is removed. A file that is not one is
  /// kept aside under a new name (what could be read of it is kept).
  /// Returns the number of events taken over.
  std::size_t TakeOver(const std::string& legacyFile);

  /// The JSON text of one event as the store keeps it.
  static std::string StoredJson(const QBEventLog& event);
  /// The size an event takes in a post's "log" array, near enough to bound a post.
  static std::size_t PostBytes(const QBEventLog& event);

 private:
  std::vector<std::string> Files();  // oldest first
  bool Load(const std::string& path, std::vector<QBEventLog>& events);
  engine::FileResult Write(const std::string& path, const std::vector<QBEventLog>& events);
  std::string NextFile();

  std::string folder_;
  bool cleaned_ = false;
  unsigned long long nextNumber_ = 0;  // of the next new file; 0 until the folder was listed
};

}  // namespace Quorbel::Util
