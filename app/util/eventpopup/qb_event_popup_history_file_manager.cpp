/*
 * Reads and writes the events' exposure records through two separate static containers.
 * ReadEventHistoryFile parses the file into a map that the condition checks look up by event id.
 * CreateSaveHistoryList gathers new records in memory, and SaveEventHistoryFile writes them out.
 * New records reach the read map only after a save followed by another read.
 */
#include "app/util/eventpopup/qb_event_popup_history_file_manager.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/util/patcher/qb_patcher_local_file_manager.h"
#include "engine/core/class_state.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/data/json_text.h"

namespace Quorbel::Util::EventPopup {

std::vector<QBEventPopupHistory> QBEventPopupHistoryFileManager::_diSaveHistory;
std::optional<std::map<std::string, QBEventPopupHistory>> QBEventPopupHistoryFileManager::_diReadHistory;
// Defined after the two containers it resets: statics of one source file are initialised in order
// of definition, so both exist when the function is registered.
const bool QBEventPopupHistoryFileManager::registered = engine::ClassState::Register([] {
  _diSaveHistory.clear();
  _diReadHistory.reset();
});

std::string QBEventPopupHistoryFileManager::FilePath() {
  return (std::filesystem::path(Patcher::QBPatcherLocalFileManager::localFolderPath()) / strEventHistoryFileName)
      .string();
}

const std::map<std::string, QBEventPopupHistory>& QBEventPopupHistoryFileManager::diReadHistory() {
  if (!_diReadHistory) {
    // Created before the read because a missing file returns without touching the map; the
    // dereference below needs one to exist. It also keeps later calls from reading the file again.
    _diReadHistory.emplace();
    ReadEventHistoryFile();
  }
  return *_diReadHistory;
}

// Clears and refills the map in place, so iterators into diReadHistory() must not be kept across a
// call.
bool QBEventPopupHistoryFileManager::ReadEventHistoryFile() {
  const std::string path = FilePath();
  engine::FileRead read = engine::FileIO::Read(path, 16 * 1024 * 1024);
  if (read.status == engine::ReadStatus::Missing) return false;

  // Stays empty as long as the file is usable; otherwise it holds the reason for the log.
  std::string why;
  nlohmann::json root;
  if (!read.ok()) {
    why = read.error;
  } else {
    std::string problem;
    if (!engine::ParseJson(read.bytes, root, problem)) why = problem;
    else if (!root.is_object()) why = "not a JSON object";
    else if (!root.contains("event_history") || !root["event_history"].is_array()) why = "no \"event_history\" list";
  }
  // Emptied before the reason is looked at, so a damaged file leaves an empty history and not the
  // entries of an earlier read.
  if (!_diReadHistory) _diReadHistory.emplace();
  _diReadHistory->clear();
  if (!why.empty()) {
    // Left in place, a damaged file would end every screening for good: no
    // event could ever show again. It goes aside and the run screens as if
    // there were no history.
    std::string aside;
    engine::FileResult moved = engine::FileIO::KeepAside(path, &aside);
    engine::Log::Error("event history " + path + " cannot be read (" + why + "); " +
                       (moved ? "kept as " + aside : "could not be moved aside: " + moved.error));
    return true;
  }
  // A bad entry is skipped on its own and the rest still count.
  for (const nlohmann::json& entry : root["event_history"]) {
    if (!entry.is_object() || !entry.contains("event_id") || !entry["event_id"].is_string() ||
        !entry.contains("next_time") || !entry["next_time"].is_string() || !entry.contains("expose_value") ||
        !entry["expose_value"].is_number_integer()) {
      engine::Log::Warning("Make event history exception : an entry lacks event_id, next_time or expose_value: " +
                           entry.dump());
      continue;
    }
    // Read wide and checked before narrowing. 3000000000 is above 2147483647 and is skipped; cast
    // to a 32-bit int it would become -1294967296, which the exposure check takes as no showings
    // left.
    const long long value = entry["expose_value"].get<long long>();
    if (value < INT32_MIN || value > INT32_MAX) {
      engine::Log::Warning("Make event history exception : expose_value out of range: " + entry.dump());
      continue;
    }
    const std::string id = entry["event_id"].get<std::string>();
    // When an id occurs twice, the later entry wins.
    _diReadHistory->insert_or_assign(
        id, QBEventPopupHistory(id, entry["next_time"].get<std::string>(), static_cast<int>(value)));
  }
  return true;
}

bool QBEventPopupHistoryFileManager::CreateSaveHistoryList(const std::vector<QBEventPopupHistory>& entries) {
  for (const QBEventPopupHistory& entry : entries) {
    // A known event is overwritten where it stands: recording A, B and then A again leaves the
    // order A, B with A's new values.
    auto same = std::find_if(_diSaveHistory.begin(), _diSaveHistory.end(),
                             [&](const QBEventPopupHistory& e) { return e.GetEventID() == entry.GetEventID(); });
    if (same != _diSaveHistory.end()) *same = entry;
    else _diSaveHistory.push_back(entry);
  }
  return true;
}

bool QBEventPopupHistoryFileManager::SaveEventHistoryFile() {
  // The ordered form writes the members in the order they are set here; the plain json type would
  // sort them by name.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const QBEventPopupHistory& entry : _diSaveHistory) {
    nlohmann::ordered_json item;
    item["event_id"] = entry.GetEventID();
    item["next_time"] = entry.GetEventNextTime();
    item["expose_value"] = entry.GetEventExposeValue();
    list.push_back(std::move(item));
  }
  nlohmann::ordered_json root;
  root["event_history"] = std::move(list);
  engine::FileResult written = engine::FileIO::WriteAtomic(FilePath(), root.dump(2) + "\n");
  if (!written) {
    engine::Log::Error("event history: cannot save: " + written.error);
    return false;
  }
  return true;
}

}  // namespace Quorbel::Util::EventPopup
