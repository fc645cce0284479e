#include "engine/data/player_prefs.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/core/application.h"
#include "engine/core/checked_number.h"
#include "engine/core/class_state.h"
#include "engine/core/engine.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/json_text.h"

namespace engine {
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using Value = std::variant<int, float, std::string>;

struct PrefsState {
  bool open = false;
  std::string file;
  std::map<std::string, Value, std::less<>> values;
  bool dirty = false;
  // The file exists but could not be read: it is never written over.
  bool keepFile = false;
  double lastFailure = -1e9;     // realtime of the last failed write
  double lastErrorLine = -1e9;   // realtime of the last logged failure
  int failuresSinceLine = 0;
};

PrefsState& P() {
  static PrefsState state;
  return state;
}

const bool registered [[maybe_unused]] = ClassState::Register([] {
  P() = PrefsState{};
});

// A write that keeps failing (a full disk, a folder made read-only) is
// reported at once and then at most this often, not once a frame.
constexpr double kErrorEverySeconds = 60.0;
// And tried again at most this often.
constexpr double kRetryEverySeconds = 1.0;

void MoveAside(const std::string& file) {
  std::string aside;
  FileResult kept = FileIO::KeepAside(file, &aside);
  if (!kept)
    Log::Error("PlayerPrefs: '" + file + "' is unreadable and could not be moved aside: " + kept.error);
  else
    Log::Error("PlayerPrefs: '" + file + "' was unreadable; kept as '" + aside + "', starting with defaults");
}

// The reason part of a FileIO message ("cannot create X: Permission denied").
std::string ReasonOf(const std::string& error) {
  const std::size_t colon = error.rfind(": ");
  return colon == std::string::npos ? error : error.substr(colon + 2);
}

bool ReadFile(const std::string& text, std::map<std::string, Value, std::less<>>& out) {
  json doc;
  std::string problem;
  if (!ParseJson(text, doc, problem) || !doc.is_object() || !doc.contains("values") || !doc["values"].is_object())
    return false;
  for (auto& [key, entry] : doc["values"].items()) {
    if (!entry.is_object() || entry.size() != 1) return false;
    // A number outside its type cannot have been written by us: that entry is
    // left out with a log line (an infinity kept here would be written back as
    // null and lose the whole file at the next start).
    if (entry.contains("int") && entry["int"].is_number_integer()) {
      if (std::optional<int> i = JsonNumber<int>(entry["int"])) out[key] = *i;
      else Log::Warning("PlayerPrefs: '" + key + "' holds " + entry["int"].dump() + ", outside an int; left out");
    } else if (entry.contains("float") && entry["float"].is_number()) {
      if (std::optional<float> f = JsonNumber<float>(entry["float"])) out[key] = *f;
      else Log::Warning("PlayerPrefs: '" + key + "' holds " + entry["float"].dump() + ", outside a float; left out");
    } else if (entry.contains("string") && entry["string"].is_string())
      out[key] = entry["string"].get<std::string>();
    else
      return false;
  }
  return true;
}

void EnsureOpen() {
  PrefsState& s = P();
  if (s.open) return;
  const std::string& dir = Application::persistentDataPath();
  if (dir.empty()) {
    // No data folder (a tool or benchmark without one): keep the values in
    // memory rather than writing a file wherever the program was started.
    PlayerPrefs::Open("");
    return;
  }
  PlayerPrefs::Open((fs::path(dir) / "prefs.json").string());
}

class PrefsFlush : public System {
 public:
  void EndFrame() override {
    if (P().dirty) PlayerPrefs::Save();
  }
  void Shutdown() override { PlayerPrefs::Save(); }
};

template <class T>
void Set(std::string_view key, T value) {
  EnsureOpen();
  auto& values = P().values;
  auto it = values.find(key);
  if (it != values.end() && std::holds_alternative<T>(it->second) && std::get<T>(it->second) == value) return;
  values[std::string(key)] = std::move(value);
  P().dirty = true;
}

template <class T>
const T* Get(std::string_view key) {
  EnsureOpen();
  auto it = P().values.find(key);
  if (it == P().values.end()) return nullptr;
  return std::get_if<T>(&it->second);
}

}  // namespace

void PlayerPrefs::Open(const std::string& file) {
  PrefsState& s = P();
  s = PrefsState{};
  s.open = true;
  s.file = file;
  if (file.empty()) return;
  FileIO::RemoveLeftovers(file);
  FileRead read = FileIO::Read(file);
  if (read.status == ReadStatus::Failed) {
    // Permissions or an I/O error: the values may all be there, so the file
    // is neither replaced nor moved; this run keeps its changes in memory.
    s.keepFile = true;
    Log::Error("PlayerPrefs: cannot read '" + file + "' (" + ReasonOf(read.error) +
               "); running with defaults in memory and leaving the file as it is");
    return;
  }
  if (read.ok() && !ReadFile(read.bytes, s.values)) {
    s.values.clear();
    MoveAside(file);
  }
  // A folder that cannot be written is said once, at start, with its reason.
  AtomicFileWriter probe;
  if (FileResult writable = probe.Open(file); !writable) {
    const std::string folder = fs::path(file).parent_path().string();
    Log::Error("PlayerPrefs: the data folder '" + folder + "' cannot be written (" + ReasonOf(writable.error) +
               "); changes are kept in memory for this run");
    s.lastFailure = s.lastErrorLine = Time::realtimeSinceStartup();
  }
}

const std::string& PlayerPrefs::FilePath() {
  EnsureOpen();
  return P().file;
}

void PlayerPrefs::Close() { P() = PrefsState{}; }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  const int* v = Get<int>(key);
  return v ? *v : defaultValue;
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  const float* v = Get<float>(key);
  return v ? *v : defaultValue;
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  const std::string* v = Get<std::string>(key);
  return v ? *v : std::string(defaultValue);
}
void PlayerPrefs::SetInt(std::string_view key, int value) { Set<int>(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, float value) {
  // JSON has no infinity or NaN: stored, it would come back as null and make
  // the whole file unreadable.
  if (!std::isfinite(value)) {
    Log::Error("PlayerPrefs: '" + std::string(key) + "' cannot hold " + NumberText(value) + "; not stored");
    return;
  }
  Set<float>(key, value);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Set<std::string>(key, std::string(value)); }

bool PlayerPrefs::HasKey(std::string_view key) {
  EnsureOpen();
  return P().values.find(key) != P().values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  EnsureOpen();
  auto it = P().values.find(key);
  if (it == P().values.end()) return;
  P().values.erase(it);
  P().dirty = true;
}

void PlayerPrefs::DeleteAll() {
  EnsureOpen();
  P().values.clear();
  P().dirty = true;
}

void PlayerPrefs::Save() {
  PrefsState& s = P();
  if (!s.open || !s.dirty || s.file.empty() || s.keepFile) return;
  json values = json::object();
  for (const auto& [key, value] : s.values) {
    if (auto* i = std::get_if<int>(&value)) values[key] = {{"int", *i}};
    else if (auto* f = std::get_if<float>(&value)) values[key] = {{"float", *f}};
    else values[key] = {{"string", std::get<std::string>(value)}};
  }
  json doc = {{"version", 1}, {"values", values}};
  const double now = Time::realtimeSinceStartup();
  if (now - s.lastFailure < kRetryEverySeconds) return;
  FileResult written = FileIO::WriteAtomic(s.file, doc.dump(2) + "\n");
  if (written) {
    s.dirty = false;
    s.lastFailure = -1e9;
    return;
  }
  s.lastFailure = now;
  ++s.failuresSinceLine;
  if (now - s.lastErrorLine < kErrorEverySeconds) return;
  const std::string more = s.failuresSinceLine > 1 ? " (" + std::to_string(s.failuresSinceLine - 1) + " more failures since the last report)" : "";
  Log::Error("PlayerPrefs: could not write '" + s.file + "': " + written.error + more);
  s.lastErrorLine = now;
  s.failuresSinceLine = 0;
}

void PlayerPrefs::Install(Engine& engine) { engine.Own(std::make_unique<PrefsFlush>()); }

}  // namespace engine
