/*
 * Filters each message by level under one lock, prints it to standard error and the log file, then
 * passes it to the registered sinks once the lock is released. The settings sit in one LogState
 * guarded by its mutex, so they may be changed on one thread while another logs. Format touches
 * none of that state, and LogCapture is a client that keeps a sink registered for its own
 * lifetime.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  LogLevel level = LogLevel::Info;
  bool console = true;
  std::FILE* file = nullptr;
  // Ids count up from 1 and are not reused after a sink is removed.
  int nextSink = 1;
  std::map<int, Log::Sink> sinks;
};

// Built on first use, so a message logged during another file's static initialization still finds
// a constructed state.
LogState& State() {
  static LogState state;
  return state;
}

const char* LevelWord(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Off: return "off";
  }
  return "?";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  std::map<int, Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    // Off is the highest level and would pass the threshold comparison, so a message written at
    // Off needs its own test.
    if (level < s.level || level == LogLevel::Off) return;
    // A string_view need not end in a null character, which %s relies on.
    std::string line(message);
    if (s.console) std::fprintf(stderr, "[%s] %s\n", LevelWord(level), line.c_str());
    if (s.file) {
      std::time_t now = std::time(nullptr);
      char stamp[32];
      std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
      std::fprintf(s.file, "%s [%s] %s\n", stamp, LevelWord(level), line.c_str());
      std::fflush(s.file);
    }
    if (s.sinks.empty()) return;
    sinks = s.sinks;  // a sink may log or remove itself: call them unlocked
  }
  std::string line(message);
  for (auto& [id, sink] : sinks) sink(level, line);
}

void Log::SetLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().level = level;
}

LogLevel Log::GetLevel() {
  std::lock_guard lock(State().mutex);
  return State().level;
}

bool Log::Enabled(LogLevel level) { return level >= GetLevel() && level != LogLevel::Off; }

bool Log::ParseLevel(std::string_view word, LogLevel& out) {
  for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off}) {
    if (word == LevelWord(l)) {
      out = l;
      return true;
    }
  }
  return false;
}

// The old file is closed first. If the new one can't be opened, the handle is null and Write skips
// file output.
void Log::SetFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void Log::SetConsole(bool on) {
  std::lock_guard lock(State().mutex);
  State().console = on;
}

int Log::AddSink(Sink sink) {
  std::lock_guard lock(State().mutex);
  int id = State().nextSink++;
  State().sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  std::lock_guard lock(State().mutex);
  State().sinks.erase(id);
}

// Scans the pattern once, so braces inside an argument are not expanded. A place without a
// matching argument stays as written: "{1}-{0}-{5}" with "x" and "y" gives "y-x-{5}".
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      size_t close = pattern.find('}', i);
      // Keeps "{}" as text: its empty digits would pass the numeric test below and make std::stoul
      // throw.
      if (close != std::string_view::npos && close > i + 1) {
        std::string_view digits = pattern.substr(i + 1, close - i - 1);
        bool numeric = digits.find_first_not_of("0123456789") == std::string_view::npos;
        if (numeric) {
          size_t index = std::stoul(std::string(digits));
          if (index < args.size()) {
            out += *(args.begin() + index);
            i = close;
            continue;
          }
        }
      }
    }
    out += pattern[i];
  }
  return out;
}

LogCapture::LogCapture() {
  id_ = Log::AddSink([this](LogLevel, const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

int LogCapture::Count(std::string_view text) const {
  int n = 0;
  for (const auto& line : lines_)
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
