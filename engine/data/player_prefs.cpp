#include "engine/data/player_prefs.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>

#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/engine.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"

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
};

PrefsState& P() {
  static PrefsState state;
  return state;
}

const bool registered [[maybe_unused]] = ClassState::Register([] {
  P() = PrefsState{};
});

std::string StampNow() {
  std::time_t now = std::time(nullptr);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", std::localtime(&now));
  return buf;
}

void MoveAside(const std::string& file) {
  std::string target = file + ".corrupt-" + StampNow();
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec); ++n) target = file + ".corrupt-" + StampNow() + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec)
    Log::Error("PlayerPrefs: could not move '" + file + "' aside: " + ec.message());
  else
    Log::Error("PlayerPrefs: '" + file + "' was unreadable; kept as '" + target + "', starting with defaults");
}

bool ReadFile(const std::string& file, std::map<std::string, Value, std::less<>>& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return true;  // no file yet: empty store
  std::stringstream ss;
  ss << in.rdbuf();
  json doc = json::parse(ss.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) return false;
  for (auto& [key, entry] : doc["values"].items()) {
    if (!entry.is_object() || entry.size() != 1) return false;
    if (entry.contains("int") && entry["int"].is_number_integer())
      out[key] = entry["int"].get<int>();
    else if (entry.contains("float") && entry["float"].is_number())
      out[key] = entry["float"].get<float>();
    else if (entry.contains("string") && entry["string"].is_string())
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

// Through the engine's atomic file module: the old file or the new one, never
// a part, and the browser edition's persistent folder is synced after it.
bool WriteAtomically(const std::string& file, const std::string& text) {
  FileResult written = FileIO::WriteAtomic(file, text);
  if (!written) Log::Warning("PlayerPrefs: " + written.error);
  return written.ok;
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
  if (!ReadFile(file, s.values)) {
    s.values.clear();
    MoveAside(file);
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
void PlayerPrefs::SetFloat(std::string_view key, float value) { Set<float>(key, value); }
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
  if (!s.open || !s.dirty || s.file.empty()) return;
  json values = json::object();
  for (const auto& [key, value] : s.values) {
    if (auto* i = std::get_if<int>(&value)) values[key] = {{"int", *i}};
    else if (auto* f = std::get_if<float>(&value)) values[key] = {{"float", *f}};
    else values[key] = {{"string", std::get<std::string>(value)}};
  }
  json doc = {{"version", 1}, {"values", values}};
  if (WriteAtomically(s.file, doc.dump(2) + "\n"))
    s.dirty = false;
  else
    Log::Error("PlayerPrefs: could not write '" + s.file + "'");
}

void PlayerPrefs::Install(Engine& engine) { engine.Own(std::make_unique<PrefsFlush>()); }

}  // namespace engine
