/*
 * Keeps events in a folder of numbered JSON files until they are sent, oldest first. Add fills the
 * newest file and then starts new ones, Oldest reads from the front without removing anything, and
 * Forget or Refuse takes events out by their identifiers. These calls go through Files for the
 * order, Load for reading and Write for saving, and a file that loses its last event is deleted.
 * TakeOver moves the events of a single older file into the same folder, batch by batch.
 */
#include "app/util/event_log_store.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/data/json_text.h"

namespace Quorbel::Util {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kIndent = 2;
// The fixed width makes the text order of the names their number order. The "%012llu" in NextFile
// must agree with it.
constexpr std::size_t kNameDigits = 12;
// Posts indent every "log" entry two levels deeper than the store does.
constexpr std::size_t kPostIndentPerLine = 4;

// Invalid UTF-8 is replaced instead of throwing, so one bad text cannot stop a write.
std::string Dump(const Json& doc) { return doc.dump(kIndent, ' ', false, Json::error_handler_t::replace); }

Json ValueJson(const EventValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::get<long long>(value);
}

Json EventJson(const QBEventLog& e) {
  Json entry = Json::object();
  entry["name"] = e.name;
  entry["time"] = e.time;
  // Missing data is written as null and empty data as {}, and ParseEvent keeps the two apart when
  // reading back.
  if (e.data) {
    Json object = Json::object();
    for (const auto& [key, value] : *e.data) object[key] = ValueJson(value);
    entry["data"] = std::move(object);
  } else {
    entry["data"] = nullptr;
  }
  entry["uid"] = e.uid;
  return entry;
}

// 64-bit FNV-1a: a stable name for an event of an old file that had none.
std::uint64_t Fnv(std::string_view text, std::uint64_t hash = 0xcbf29ce484222325ull) {
  // Passing an earlier result as the start value continues that hash, so Fnv(b, Fnv(a)) covers
  // both texts in order.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string Hex(std::uint64_t bits) {
  // Sixteen hex digits and the terminating zero.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

// One stored event; false (with the reason) for an entry the sender would
// never have written.
bool ParseEvent(const Json& entry, QBEventLog& out, std::string& why) {
  if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("time") ||
      !entry["time"].is_string()) {
    why = "an event without a name or a time";
    return false;
  }
  std::optional<EventData> data;
  // A missing "data" and a null one both mean an event without data.
  if (auto found = entry.find("data"); found != entry.end() && !found->is_null()) {
    if (!found->is_object()) {
      why = "an event whose data is not an object";
      return false;
    }
    data.emplace();
    for (const auto& [key, value] : found->items()) {
      if (value.is_string()) {
        data->emplace_back(key, value.get<std::string>());
      } else if (std::optional<std::int64_t> n =
                     value.is_number_integer() ? engine::JsonNumber<std::int64_t>(value) : std::nullopt) {
        data->emplace_back(key, static_cast<long long>(*n));
      } else {
        why = "an event field that is neither a text nor a whole number";
        return false;
      }
    }
  }
  std::string uid;
  if (auto found = entry.find("uid"); found != entry.end() && found->is_string()) uid = found->get<std::string>();
  // An event without an identifier is built with "-" and then cleared, so that an empty uid tells
  // the caller to derive one.
  out = QBEventLog(entry["name"].get<std::string>(), entry["time"].get<std::string>(), std::move(data),
                   uid.empty() ? std::string("-") : uid);
  if (uid.empty()) out.uid.clear();
  return true;
}

bool IsStoreFile(const std::string& name) {
  // The 5 is the length of ".json": "000000000042.json" passes with its 17 characters, while
  // temporary files and other names are passed over.
  if (name.size() != kNameDigits + 5 || name.compare(kNameDigits, 5, ".json") != 0) return false;
  return std::all_of(name.begin(), name.begin() + kNameDigits, [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

EventLogStore::EventLogStore(std::string folder) : folder_(std::move(folder)) {}

std::string EventLogStore::StoredJson(const QBEventLog& event) { return Dump(EventJson(event)); }

std::size_t EventLogStore::PostBytes(const QBEventLog& event) {
  const std::string text = StoredJson(event);
  // An event without data prints as six lines, so its post size is the text plus 6 * 4 + 2 = 26
  // bytes. The limits on files and posts are both measured this way.
  const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  return text.size() + lines * kPostIndentPerLine + 2;
}

std::vector<std::string> EventLogStore::Files() {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code a folder that does not exist yet gives an empty list instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    std::string name = entry.path().filename().string();
    if (IsStoreFile(name)) {
      names.push_back(std::move(name));
    } else if (!cleaned_ && name.rfind('.', 0) == 0 && name.find(".tmp-") != std::string::npos) {
      // What a write killed on the way left; once per process is enough.
      const std::string target = name.substr(1, name.find(".tmp-") - 1);
      // The leading dot and everything from ".tmp-" on are cut off: ".000000000007.json.tmp-1"
      // leads to "000000000007.json".
      engine::FileIO::RemoveLeftovers((fs::path(folder_) / target).string());
    }
  }
  cleaned_ = true;
  // Oldest first: callers take back() as the newest file and read from the front for the oldest
  // events.
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name = (fs::path(folder_) / name).string();
  return names;
}

std::string EventLogStore::NextFile() {
  // Only this process writes here, so the folder is listed once.
  if (nextNumber_ == 0) {
    std::vector<std::string> files = Files();
    // After "000000000041.json" the next number is 42; an empty folder starts at 1. Zero is left
    // to mean that the folder has not been listed.
    nextNumber_ = files.empty() ? 1 : std::stoull(fs::path(files.back()).filename().string().substr(0, kNameDigits)) + 1;
  }
  char name[32];
  // The number is used up even if the write that follows fails. A gap does not disturb the order.
  std::snprintf(name, sizeof name, "%012llu.json", nextNumber_++);
  std::string path = (fs::path(folder_) / name).string();
  std::error_code ec;
  if (fs::exists(path, ec)) {
    // Another store of the same folder wrote meanwhile: list again rather than overwrite it.
    nextNumber_ = 0;
    return NextFile();
  }
  return path;
}

// A missing file counts as success with no events. On damage the result is false and the list
// empty, so callers that ignore the result simply carry on with the next file.
bool EventLogStore::Load(const std::string& path, std::vector<QBEventLog>& events) {
  events.clear();
  // A store file holds one post's worth; anything far larger was not written here.
  engine::FileRead read = engine::FileIO::Read(path, 16 * kFileBytes);
  if (read.status == engine::ReadStatus::Missing) return true;
  std::string why;
  if (read.ok()) {
    Json doc;
    if (!engine::ParseJson(read.bytes, doc, why)) {  // `why` says why not
      events.clear();
    } else if (!doc.is_object() || !doc.contains("failed_event") || !doc["failed_event"].is_array()) {
      why = "no \"failed_event\" list";
    } else {
      std::size_t index = 0;
      for (const Json& entry : doc["failed_event"]) {
        QBEventLog event("", "", std::nullopt, "-");
        // One bad entry condemns the whole file: the events read before it are dropped from the
        // result as well.
        if (!ParseEvent(entry, event, why)) break;
        // Path and position go into the hash, so two identical events get different identifiers,
        // and reading the unchanged file again gives the same ones, by which Forget can find them.
        // Once the file is rewritten, the identifier is stored with the event.
        if (event.uid.empty()) event.uid = "stored-" + Hex(Fnv(entry.dump(), Fnv(path + "#" + std::to_string(index))));
        events.push_back(std::move(event));
        ++index;
      }
      if (why.empty()) return true;
    }
  } else {
    why = read.error;
  }
  // Damaged from outside: kept for a person to look at, the rest goes on.
  std::string aside;
  engine::FileResult kept = engine::FileIO::KeepAside(path, &aside);
  engine::Log::Error(kept ? engine::Format("QBLogSender: {0} is unreadable ({1}); kept as {2}", {path, why, aside})
                          : engine::Format("QBLogSender: {0} is unreadable ({1}) and stays: {2}", {path, why, kept.error}));
  events.clear();
  return false;
}

engine::FileResult EventLogStore::Write(const std::string& path, const std::vector<QBEventLog>& events) {
  // No file is left behind without events, which is why Empty can go by the file names alone.
  if (events.empty()) return engine::FileIO::Remove(path);
  Json list = Json::array();
  for (const QBEventLog& e : events) list.push_back(EventJson(e));
  Json doc = Json::object();
  doc["failed_event"] = std::move(list);
  return engine::FileIO::WriteAtomic(path, Dump(doc));
}

// Stops at the first failed write and returns its error; what was written before that stays in the
// store.
engine::FileResult EventLogStore::Add(const std::vector<QBEventLog>& events) {
  if (events.empty()) return {};
  std::vector<std::string> files = Files();
  std::size_t next = 0;
  // Fill the newest file first, so that a long time offline does not make a file per event.
  if (!files.empty()) {
    std::vector<QBEventLog> newest;
    Load(files.back(), newest);
    std::size_t bytes = 0;
    for (const QBEventLog& e : newest) bytes += PostBytes(e);
    const std::size_t before = newest.size();
    while (next < events.size() && newest.size() < kFileEvents && bytes + PostBytes(events[next]) <= kFileBytes) {
      bytes += PostBytes(events[next]);
      newest.push_back(events[next++]);
    }
    // A newest file that had no room is not rewritten.
    if (newest.size() > before) {
      if (engine::FileResult written = Write(files.back(), newest); !written) return written;
    }
  }
  while (next < events.size()) {
    std::vector<QBEventLog> chunk;
    std::size_t bytes = 0;
    // An event larger than kFileBytes still gets a file to itself. Without the chunk.empty() case
    // the chunk would stay empty and the loop would never advance.
    while (next < events.size() && chunk.size() < kFileEvents &&
           (chunk.empty() || bytes + PostBytes(events[next]) <= kFileBytes)) {
      bytes += PostBytes(events[next]);
      chunk.push_back(events[next++]);
    }
    if (engine::FileResult written = Write(NextFile(), chunk); !written) return written;
  }
  return {};
}

// The events stay in the store until Forget is called with their identifiers, so a failed send
// loses nothing.
std::vector<QBEventLog> EventLogStore::Oldest(std::size_t maxEvents, std::size_t maxBytes) {
  std::vector<QBEventLog> taken;
  std::size_t bytes = 0;
  for (const std::string& file : Files()) {
    std::vector<QBEventLog> events;
    Load(file, events);
    for (QBEventLog& e : events) {
      const std::size_t size = PostBytes(e);
      // The first event is taken even if it alone exceeds maxBytes, or it would block the ones
      // behind it forever. With a limit of 1000 and sizes 600, 300 and 200, the first two are
      // taken, as the third would make 1100.
      if (taken.size() >= maxEvents || (!taken.empty() && bytes + size > maxBytes)) return taken;
      bytes += size;
      taken.push_back(std::move(e));
    }
  }
  return taken;
}

engine::FileResult EventLogStore::Forget(const std::vector<std::string>& uids) {
  std::unordered_set<std::string> left(uids.begin(), uids.end());
  for (const std::string& file : Files()) {
    if (left.empty()) break;
    std::vector<QBEventLog> events;
    Load(file, events);
    const std::size_t before = events.size();
    // An identifier is crossed off when its event is found, so the search can end before the last
    // file.
    std::erase_if(events, [&](const QBEventLog& e) { return left.erase(e.uid) > 0; });
    if (events.size() == before) continue;
    if (engine::FileResult written = Write(file, events); !written) return written;
  }
  return {};
}

engine::FileResult EventLogStore::Refuse(const QBEventLog& event, std::string* keptAs) {
  // Named by a hash of the identifier: a stored identifier is not trusted as a file name.
  const std::string path = folder_ + "_refused/" + Hex(Fnv(event.uid)) + ".json";
  // The copy is written before the event leaves the store, so a failure between the two steps
  // leaves it in both places, not in neither.
  if (engine::FileResult written = Write(path, {event}); !written) return written;
  // Set before Forget, so the caller learns the path even if the removal fails.
  if (keptAs) *keptAs = path;
  return Forget({event.uid});
}

std::vector<QBEventLog> EventLogStore::All() {
  std::vector<QBEventLog> all;
  for (const std::string& file : Files()) {
    std::vector<QBEventLog> events;
    Load(file, events);
    for (QBEventLog& e : events) all.push_back(std::move(e));
  }
  return all;
}

bool EventLogStore::Empty() { return Files().empty(); }

// Returns how many events were written to the store, also when the old file turns out damaged or a
// write fails midway.
std::size_t EventLogStore::TakeOver(const std::string& legacyFile) {
  std::error_code ec;
  if (!fs::is_regular_file(legacyFile, ec)) return 0;
  if (fs::file_size(legacyFile, ec) == 0 && !ec) {
    engine::FileIO::Remove(legacyFile);  // an empty file holds no event
    return 0;
  }
  std::ifstream in(legacyFile, std::ios::binary);
  if (!in) return 0;
  std::vector<QBEventLog> pending;
  std::size_t pendingBytes = 0;
  std::size_t index = 0, taken = 0;
  std::string topKey, why;
  bool writeFailed = false;
  auto flush = [&] {
    // After one failed write no further batch is tried, and the old file is left where it is.
    if (pending.empty() || writeFailed) return;
    // Each batch becomes a file of its own: the events are older than any
    // the store will be given after them.
    if (engine::FileResult added = Write(NextFile(), pending); !added) {
      engine::Log::Error("QBLogSender: cannot take over " + legacyFile + ": " + added.error + "; it stays for later");
      writeFailed = true;
    }
    taken += pending.size();
    pending.clear();
    pendingBytes = 0;
  };
  // The entries are handled one by one as the parser meets them and dropped
  // from the document, so only one file's worth is ever held.
  auto each = [&](int depth, Json::parse_event_t event, Json& parsed) {
    // As engine::ParseJson does: nothing nested past the limit is kept.
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= engine::kMaxJsonDepth) {
      if (why.empty()) why = "nested deeper than " + std::to_string(engine::kMaxJsonDepth) + " levels";
      return false;
    }
    // The top object has depth 0, the list under its key depth 1 and the events depth 2, so the
    // last key seen at depth 1 tells which list an event belongs to.
    if (depth == 1 && event == Json::parse_event_t::key) topKey = parsed.get<std::string>();
    if (depth != 2 || event != Json::parse_event_t::object_end || topKey != "failed_event") return true;
    QBEventLog e("", "", std::nullopt, "-");
    std::string bad;
    if (ParseEvent(parsed, e, bad)) {
      const std::string text = parsed.dump();
      // The position keeps identical events apart, and taking over the same file again derives the
      // same identifiers.
      if (e.uid.empty()) e.uid = "legacy-" + Hex(Fnv(text, Fnv(std::to_string(index))));
      // Near enough to the stored size to keep files within their bound.
      const std::size_t bytes = text.size() + 64;
      // Flushes before the new event is added, so a batch goes over the size bound only when a
      // single event does.
      if (!pending.empty() && (pending.size() >= kFileEvents || pendingBytes + bytes > kFileBytes)) flush();
      pendingBytes += bytes;
      // An entry that cannot be read is skipped and only the first reason kept; the events after
      // it are still taken over.
      pending.push_back(std::move(e));
    } else if (why.empty()) {
      why = bad;
    }
    ++index;
    // Returning false makes the parser discard the finished entry.
    return false;
  };
  // The last argument turns off exceptions: broken text gives a discarded document, and the events
  // met before the break have already been handled.
  Json doc = Json::parse(in, each, false);
  // Closed before the file is moved or deleted below, which some platforms refuse while it is
  // open.
  in.close();
  // The last batch has no following event to push it out.
  flush();
  if (writeFailed) return taken;
  if (doc.is_discarded() && why.empty()) why = "not JSON, or cut short";
  // The list's entries were dropped during parsing, so only its presence and type can be tested
  // here.
  if (why.empty() && (!doc.is_object() || !doc.contains("failed_event") || !doc["failed_event"].is_array()))
    why = "no \"failed_event\" list";
  if (!why.empty()) {
    std::string aside;
    // Moving the damaged file away also keeps its events from being taken over a second time.
    engine::FileResult kept = engine::FileIO::KeepAside(legacyFile, &aside);
    engine::Log::Error(engine::Format("QBLogSender: {0} was damaged ({1}); {2} events taken over, the file {3}",
                                      {legacyFile, why, std::to_string(taken), kept ? "kept as " + aside : "stays: " + kept.error}));
    return taken;
  }
  // Reached only when the whole file was read and its batches were written, so the deletion loses
  // no event.
  if (engine::FileResult removed = engine::FileIO::Remove(legacyFile); !removed) {
    engine::Log::Error("QBLogSender: " + removed.error);
  }
  if (taken > 0) engine::Log::Info(engine::Format("QBLogSender: {0} stored events taken over from {1}", {std::to_string(taken), legacyFile}));
  return taken;
}

}  // namespace Quorbel::Util
