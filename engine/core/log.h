// Logging: one line per message, to standard error and to a file in the data
// folder, with levels and in-process sinks (tests and scripted sessions read
// the lines back). Depends on nothing else of the engine.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <initializer_list>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  static void Write(LogLevel level, std::string_view message);

  /// Messages below this level are dropped before they reach any sink.
  static void SetLevel(LogLevel level);
  static LogLevel GetLevel();
  static bool Enabled(LogLevel level);
  /// "debug", "info", "warning", "error", "off"; false on an unknown word.
  static bool ParseLevel(std::string_view word, LogLevel& out);

  /// Opens (appends to) the log file; an empty path closes it.
  static void SetFile(const std::string& path);
  /// Standard error output on or off (tests switch it off).
  static void SetConsole(bool on);

  /// Adds an in-process sink; returns an id for RemoveSink. Sinks see every
  /// message at or above the level, in order, on the thread that logged it.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

/// Replaces "{0}", "{1}", ... in a pattern with the arguments, as the app's
/// log texts are written with numbered places.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args);

/// Collects every line logged while it lives (for tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& Lines() const { return lines_; }
  /// Number of captured lines containing the text.
  int Count(std::string_view text) const;
  bool Contains(std::string_view text) const { return Count(text) > 0; }
  void Clear() { lines_.clear(); }

 private:
  int id_;
  std::vector<std::string> lines_;
};

}  // namespace engine
