// The exposure history on disk: "event_history.json" in the local data folder,
// {"event_history": [{"event_id", "next_time", "expose_value"}, ...]}.
//
// The read map is what the file said when last read (every condition checker
// reads it again); the save map gathers the entries recorded by this process
// and is written whole, atomically, replacing the file.
//
// A file that cannot be read or parsed is not left to stop every later
// screening: it is moved aside (kept for a person to look at), logged once,
// and screenings go on as if there were no history.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/util/eventpopup/qb_event_popup_history.h"

namespace Quorbel::Util::EventPopup {

class QBEventPopupHistoryFileManager {
 public:
  static constexpr const char* strEventHistoryFileName = "event_history.json";

  /// The read map, filled from the file on first use.
  static const std::map<std::string, QBEventPopupHistory>& diReadHistory();
  /// Fills the read map from the file: false when there is no file (the map
  /// stays as it was), true after a read.
  static bool ReadEventHistoryFile();
  /// Puts the entries into the save map, replacing entries of the same id.
  static bool CreateSaveHistoryList(const std::vector<QBEventPopupHistory>& entries);
  /// Writes the whole save map to the file; false (logged) when the write failed.
  static bool SaveEventHistoryFile();

  /// <local data folder>/event_history.json.
  static std::string FilePath();

 private:
  // In the order entries were first recorded, as the file lists them.
  static std::vector<QBEventPopupHistory> _diSaveHistory;
  static std::optional<std::map<std::string, QBEventPopupHistory>> _diReadHistory;
  static const bool registered;
};

}  // namespace Quorbel::Util::EventPopup
