// Stored preferences: ints, floats and strings by key, kept in one file
// ("prefs.json" in the app's persistent data folder). Every change is written
// at the end of its frame and on Save(), atomically (engine::FileIO), so a
// process killed at any moment leaves the last written state. A file that
// exists but cannot be read is never written over; a failing write is
// reported at once and then at most once a minute.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Engine;

class PlayerPrefs {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  /// Writes the file now if anything changed.
  static void Save();

  /// Reads the file (the first access does this by itself from
  /// Application::persistentDataPath(); with no data folder the values live
  /// in memory only). An empty path keeps them in memory. A file that does not
  /// parse is moved aside as "prefs.json.bad-<n>", logged, and the store starts
  /// empty; one that cannot be read at all (permissions, an I/O error) is
  /// logged and left alone, and this run's values stay in memory.
  static void Open(const std::string& file);
  static const std::string& FilePath();
  /// Forgets what is in memory without writing (tests).
  static void Close();
  /// Adds the end-of-frame flush to the engine.
  static void Install(Engine& engine);
};

}  // namespace engine
