/*
 * Plays a text script against the running app, one command after another. Parse checks the words
 * of each line before anything runs, so Execute can convert them again without testing the result.
 * Input is the frame step: it runs commands until one reports that it is not finished, and that
 * one goes on at the next call from step_ and stepStarted_. Presses go through the same queue as
 * real ones, while a log sink collects lines for "expect". A failure ends the script and quits
 * with code 2.
 */
#include "engine/input/script_player.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/file_io.h"
#include "engine/core/game_object.h"
#include "engine/core/handover.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace engine {
namespace {

// Shared by all players and created on first use, so locators can be added before any player
// exists.
std::vector<ScriptPlayer::Locator>& Locators() {
  static std::vector<ScriptPlayer::Locator> locators;
  return locators;
}

ScriptPlayer::CoverCheck& CoverCheckSlot() {
  static ScriptPlayer::CoverCheck check;
  return check;
}

// A finite number only: stof also takes "inf" and "nan", and a wait or an
// expect for those never ends.
bool ToFloat(const std::string& s, float& out) {
  // used must reach the end of the word: stof reads "1.5s" as 1.5 after three characters, and the
  // leftover makes it invalid.
  try {
    size_t used = 0;
    out = std::stof(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

bool ToInt(const std::string& s, int& out) {
  try {
    size_t used = 0;
    out = std::stoi(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

struct Shape {
  const char* name;
  size_t minArgs;
  size_t maxArgs;
};
// The commands and how many words follow them.
const Shape kShapes[] = {{"wait", 1, 1},    {"frames", 1, 1}, {"tap", 2, 2},      {"down", 3, 3},
                         {"move", 3, 3},    {"up", 1, 1},     {"tapobj", 1, 1},   {"dragobj", 4, 4},
                         {"back", 0, 0},    {"screenshot", 1, 1}, {"expect", 2, 1000}, {"log", 0, 1000},
                         {"quit", 0, 0},    {"seed", 1, 1},   {"size", 1, 1},     {"scene", 1, 1},
                         {"at", 3, 5},      {"uncovered", 1, 1000}};

bool IsSetting(const std::string& name) { return name == "seed" || name == "size" || name == "scene"; }

// A finger number or "mouse" (the mouse's left button, pointer 0 as the window
// reports it).
bool ToPointer(const std::string& s, int& id, bool& isMouse) {
  isMouse = s == "mouse";
  if (isMouse) {
    id = 0;
    return true;
  }
  return ToInt(s, id) && id >= 0;
}

bool ToFrame(const std::string& s, long long& out) {
  try {
    size_t used = 0;
    out = std::stoll(s, &used);
    return used == s.size() && out >= 0;
  } catch (...) {
    return false;
  }
}

// Checks an "at" line: the frame, then a pointer event or the back key.
std::string BadAt(const ScriptCommand& c, long long& frame) {
  // The shape table has already asked for at least three words, so args[0] to args[2] exist; the
  // five that a pointer event needs are counted below.
  if (!ToFrame(c.args[0], frame)) return "'at' needs a frame number, not " + c.args[0];
  const std::string& what = c.args[1];
  if (what == "back") {
    if (c.args.size() != 3 || (c.args[2] != "down" && c.args[2] != "up")) return "'at F back' needs down or up";
    return "";
  }
  if (what == "ready" || what == "screenshot") return c.args.size() == 3 ? "" : "'at F " + what + "' needs one word after it";
  if (what != "down" && what != "move" && what != "up" && what != "cancel")
    return "'at F' takes down, move, up, cancel, back, ready or screenshot, not " + what;
  int id = 0;
  bool isMouse = false;
  float f = 0;
  if (c.args.size() != 5 || !ToPointer(c.args[2], id, isMouse) || !ToFloat(c.args[3], f) || !ToFloat(c.args[4], f))
    return "'at F " + what + "' needs FINGER X Y";
  return "";
}

double Now() { return Time::unscaledTimeAsDouble(); }

}  // namespace

// Appends to out and stops at the first bad line, leaving the commands before it in out. Without
// settings the setting lines are still checked, then dropped with a local.
bool ScriptPlayer::Parse(const std::string& text, std::vector<ScriptCommand>& out, std::string& error,
                         ScriptSettings* settings) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool commandSeen = false;
  long long lastFrame = 0;
  ScriptSettings ignored;
  ScriptSettings& set = settings ? *settings : ignored;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream words(line.substr(start));
    ScriptCommand c;
    c.line = number;
    words >> c.name;
    std::string w;
    while (words >> w) c.args.push_back(w);
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
      if (c.name == s.name) shape = &s;
    if (!shape) {
      error = "line " + std::to_string(number) + ": unknown command '" + c.name + "'";
      return false;
    }
    if (c.args.size() < shape->minArgs || c.args.size() > shape->maxArgs) {
      error = "line " + std::to_string(number) + ": '" + c.name + "' takes " + std::to_string(shape->minArgs) +
              (shape->maxArgs != shape->minArgs ? " or more" : "") + " argument(s)";
      return false;
    }
    // Free text keeps its spacing.
    std::string body = line.substr(start + c.name.size());
    size_t b = body.find_first_not_of(" \t");
    body = b == std::string::npos ? "" : body.substr(b);
    // rest drops the seconds: "expect 5 saved  ok" gives "saved  ok" with both spaces, which
    // joining args would lose.
    if (c.name == "expect") {
      size_t sp = body.find_first_of(" \t");
      size_t t = body.find_first_not_of(" \t", sp);
      c.rest = t == std::string::npos ? "" : body.substr(t);
    } else {
      c.rest = body;
    }
    float f;
    int n;
    auto bad = [&](const std::string& what) {
      error = "line " + std::to_string(number) + ": " + what;
      return false;
    };
    if ((c.name == "wait" || c.name == "expect") && !ToFloat(c.args[0], f)) return bad("not a number of seconds: " + c.args[0]);
    if (c.name == "frames" && !ToInt(c.args[0], n)) return bad("not a number of frames: " + c.args[0]);
    if (c.name == "tap" && (!ToFloat(c.args[0], f) || !ToFloat(c.args[1], f))) return bad("tap needs X Y pixels");
    if ((c.name == "down" || c.name == "move") &&
        (!ToInt(c.args[0], n) || !ToFloat(c.args[1], f) || !ToFloat(c.args[2], f)))
      return bad(c.name + " needs FINGER X Y");
    if (c.name == "up" && !ToInt(c.args[0], n)) return bad("up needs a finger number");
    if (c.name == "dragobj" && (!ToFloat(c.args[1], f) || !ToFloat(c.args[2], f) || !ToFloat(c.args[3], f)))
      return bad("dragobj needs NAME DX DY SECONDS");
    // A setting fills set and is left out of out, so Execute does not meet it.
    if (IsSetting(c.name)) {
      if (commandSeen) return bad("'" + c.name + "' belongs at the top of the script, before the first command");
      if (c.name == "seed") {
        std::uint64_t seed = 0;
        try {
          size_t used = 0;
          seed = std::stoull(c.args[0], &used);
          // stoull takes "-1" and wraps it to a huge number, so the sign is refused by hand.
          if (used != c.args[0].size() || c.args[0][0] == '-') return bad("not a whole-number seed: " + c.args[0]);
        } catch (...) {
          return bad("not a whole-number seed: " + c.args[0]);
        }
        set.seed = seed;
      } else if (c.name == "size") {
        const std::string& v = c.args[0];
        const size_t x = v.find('x');
        int w = 0, h = 0;
        if (x == std::string::npos || !ToInt(v.substr(0, x), w) || !ToInt(v.substr(x + 1), h) || w < 1 || h < 1 ||
            w > 16384 || h > 16384)
          return bad("size needs WIDTHxHEIGHT, e.g. 1560x720");
        set.width = w;
        set.height = h;
      } else {
        set.scene = c.args[0];
      }
      continue;
    }
    commandSeen = true;
    if (c.name == "at") {
      long long frame = 0;
      if (std::string why = BadAt(c, frame); !why.empty()) return bad(why);
      // Equal frames are allowed, so several events can fall in one frame; a smaller one is
      // refused because commands run in file order.
      if (frame < lastFrame) return bad("frame " + c.args[0] + " comes before the previous line's " + std::to_string(lastFrame));
      lastFrame = frame;
    }
    out.push_back(std::move(c));
  }
  return true;
}

// Parses the whole script and throws the commands away, so a bad command further down fails here
// too.
bool ScriptPlayer::ReadSettings(const std::string& file, ScriptSettings& out, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot open " + file;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::vector<ScriptCommand> commands;
  if (!Parse(ss.str(), commands, error, &out)) {
    error = file + ": " + error;
    return false;
  }
  return true;
}

std::unique_ptr<ScriptPlayer> ScriptPlayer::FromFile(const std::string& file, std::string& error) {
  // A folder, a missing file or one that cannot be read is an error, never an empty session.
  FileRead read = FileIO::Read(file);
  if (!read.ok()) {
    error = read.status == ReadStatus::Missing ? "cannot open " + file + ": no such file" : read.error;
    return nullptr;
  }
  std::vector<ScriptCommand> commands;
  if (!Parse(read.bytes, commands, error)) {
    error = file + ": " + error;
    return nullptr;
  }
  return std::make_unique<ScriptPlayer>(std::move(commands));
}

// The sink holds this, so the player must stay at its address until the destructor removes it.
// Lines are collected from here on, before the first command runs.
ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {
  sink_ = Log::AddSink([this](LogLevel, const std::string& line) { logLines_.push_back(line); });
  // The frames a recording took work from other threads up in: the replay takes it up in the same ones.
  Handover::Schedule schedule;
  // "at 12 ready x" puts 12 in the list for x; frames that come from Parse do not go down, so
  // neither do the lists.
  for (const ScriptCommand& c : commands_) {
    long long frame = 0;
    if (c.name == "at" && c.args[1] == "ready" && ToFrame(c.args[0], frame)) schedule[c.args[2]].push_back(frame);
  }
  if (!schedule.empty()) Handover::SetSchedule(std::move(schedule));
}

ScriptPlayer::~ScriptPlayer() { Log::RemoveSink(sink_); }

void ScriptPlayer::AddLocator(Locator locator) { Locators().push_back(std::move(locator)); }
void ScriptPlayer::ClearLocators() {
  Locators().clear();
  CoverCheckSlot() = nullptr;
}
void ScriptPlayer::SetCoverCheck(CoverCheck check) { CoverCheckSlot() = std::move(check); }

// Setting next_ to the end drops the remaining commands, and failed_ keeps Input from reporting a
// finished script with code 0.
void ScriptPlayer::Fail(const ScriptCommand& c, const std::string& message) {
  failed_ = true;
  failure_ = "script: line " + std::to_string(c.line) + ": " + message;
  Log::Error(failure_);
  next_ = commands_.size();
  busy_ = false;
  Application::Quit(2);
}

// Has three outcomes: a point; nothing with retry set, when the object may still appear and the
// caller should return false; nothing without retry, when Fail has already ended the script.
std::optional<Vector2> ScriptPlayer::Locate(const ScriptCommand& c, const std::string& name, bool& retry) {
  retry = false;
  GameObject* o = GameObject::Find(name);
  if (!o) {
    // The object may come with a scene that is still loading: give it two seconds.
    if (Now() - stepStarted_ < 2.0) {
      retry = true;
      return std::nullopt;
    }
    Fail(c, "no active scene object named '" + name + "'");
    return std::nullopt;
  }
  for (auto& locate : Locators())
    if (auto p = locate(*o)) return p;
  Fail(c, "scene object '" + name + "' has no collider, sprite or rect to press");
  return std::nullopt;
}

// Commands that finish at once run on in the same frame; the first unfinished one ends the call.
void ScriptPlayer::Input() {
  ++frame_;
  while (next_ < commands_.size()) {
    const ScriptCommand& c = commands_[next_];
    if (!busy_) {
      busy_ = true;
      step_ = 0;
      stepStarted_ = Now();
      // "expect" searches from where the previous command began, since that command may already
      // have logged the line. With 10 lines logged when a tap starts and 14 when the expect after
      // it starts, the search begins at index 10.
      logMark_ = commandLogStart_;
      commandLogStart_ = logLines_.size();
      Log::Debug("script: line " + std::to_string(c.line) + ": " + c.name + (c.rest.empty() ? "" : " " + c.rest));
    }
    if (!Execute(c)) return;  // still running: go on next frame
    if (failed_) return;
    busy_ = false;
    ++next_;
  }
  // The test is >= because "quit" sets next_ to the end and the loop then adds one more.
  if (quitAtEnd_ && !failed_ && next_ >= commands_.size()) {
    quitAtEnd_ = false;
    Log::Info("script: finished");
    Application::Quit(0);
  }
}

// Runs one step of c: true when the command is over, also after Fail, and false to be called again
// next frame.
bool ScriptPlayer::Execute(const ScriptCommand& c) {
  float x = 0, y = 0, f = 0;
  int n = 0;
  const std::string& cmd = c.name;
  if (cmd == "wait") {
    ToFloat(c.args[0], f);
    // The small tolerance keeps a sum of frame times that falls just short of f from costing one
    // more frame.
    return Now() - stepStarted_ >= f - 1e-6;
  }
  if (cmd == "frames") {
    ToInt(c.args[0], n);
    // With 3 this is false at steps 0, 1 and 2, so the next command starts three frames later; 0
    // or less ends at once.
    return step_++ >= n;
  }
  if (cmd == "log") {
    Log::Info(c.rest);
    return true;
  }
  if (cmd == "at") {
    long long at = 0;
    ToFrame(c.args[0], at);
    // Input raises frame_ before it gets here, so its first call is frame 0. A line whose frame is
    // already past runs at once.
    if (frame_ - 1 < at) return false;
    if (c.args[1] == "ready") return true;  // the schedule set at the start does the work
    if (c.args[1] == "screenshot") {
      // In the very frame the recording took it, with nothing drawn in between.
      if (!screenshot_) Fail(c, "screenshots need a renderer");
      else if (!screenshot_(c.args[2])) Fail(c, "could not write the screenshot " + c.args[2]);
      else Log::Info("script: screenshot " + c.args[2]);
      return true;
    }
    if (c.args[1] == "back") {
      Input::QueueBack(c.args[2] == "down");
      return true;
    }
    bool isMouse = false;
    ToPointer(c.args[2], n, isMouse);
    ToFloat(c.args[3], x);
    ToFloat(c.args[4], y);
    const std::string& what = c.args[1];
    const PointerPhase phase = what == "down"   ? PointerPhase::Down
                               : what == "move" ? PointerPhase::Move
                               : what == "up"   ? PointerPhase::Up
                                                : PointerPhase::Cancel;
    Input::QueuePointer(phase, n, {x, y}, isMouse);
    return true;
  }
  if (cmd == "quit") {
    Log::Info("script: quit");
    Application::Quit(0);
    next_ = commands_.size();
    return true;
  }
  if (cmd == "back") {
    // Press and release go out in separate frames and a third ends the command, so what follows
    // starts after the release.
    if (step_ == 0) Input::QueueBack(true);
    if (step_ == 1) Input::QueueBack(false);
    return step_++ >= 2;
  }
  if (cmd == "tap") {
    ToFloat(c.args[0], x);
    ToFloat(c.args[1], y);
    if (step_ == 0) Input::QueuePointer(PointerPhase::Down, 0, {x, y}, false);
    if (step_ == 1) Input::QueuePointer(PointerPhase::Up, 0, {x, y}, false);
    return step_++ >= 2;
  }
  if (cmd == "down" || cmd == "move") {
    ToInt(c.args[0], n);
    ToFloat(c.args[1], x);
    ToFloat(c.args[2], y);
    // Sent once; the second step only lets a frame pass. The finger stays down until it is lifted
    // by a later command.
    if (step_ == 0) Input::QueuePointer(cmd == "down" ? PointerPhase::Down : PointerPhase::Move, n, {x, y}, false);
    return step_++ >= 1;
  }
  if (cmd == "up") {
    ToInt(c.args[0], n);
    // "up" names no position, so the finger lifts where it was last sent.
    if (step_ == 0) Input::QueuePointer(PointerPhase::Up, n, Input::LastPointerPosition(n), false);
    return step_++ >= 1;
  }
  if (cmd == "tapobj") {
    if (step_ == 0) {
      bool retry = false;
      auto p = Locate(c, c.args[0], retry);
      if (retry) return false;
      if (!p) return true;
      // Kept for the release, so it lands on the pressed spot even if the object moves.
      dragFrom_ = *p;
      Input::QueuePointer(PointerPhase::Down, 0, *p, false);
    } else if (step_ == 1) {
      Input::QueuePointer(PointerPhase::Up, 0, dragFrom_, false);
    }
    return step_++ >= 2;
  }
  if (cmd == "dragobj") {
    float seconds = 0;
    ToFloat(c.args[3], seconds);
    if (step_ == 0) {
      bool retry = false;
      auto p = Locate(c, c.args[0], retry);
      if (retry) return false;
      if (!p) return true;
      ToFloat(c.args[1], x);
      ToFloat(c.args[2], y);
      dragFrom_ = *p;
      dragBy_ = {x, y};
      Input::QueuePointer(PointerPhase::Down, 0, *p, false);
      // The clock restarts so that time spent waiting for the object does not shorten the drag.
      stepStarted_ = Now();
      step_ = 1;
      return false;
    }
    if (step_ == 1) {
      // 0.1 s into a 0.5 s drag t is 0.2, which puts the finger a fifth of the way; 0 seconds or
      // less jumps to the end in one move.
      double t = seconds > 0 ? (Now() - stepStarted_) / seconds : 1.0;
      if (t > 1) t = 1;
      Input::QueuePointer(PointerPhase::Move, 0, dragFrom_ + dragBy_ * static_cast<float>(t), false);
      if (t >= 1) step_ = 2;
      return false;
    }
    if (step_ == 2) {
      Input::QueuePointer(PointerPhase::Up, 0, dragFrom_ + dragBy_, false);
      step_ = 3;
      return false;
    }
    return true;
  }
  if (cmd == "screenshot") {
    if (step_ == 0) {
      step_ = 1;
      return false;  // let one frame draw first
    }
    if (!screenshot_) {
      Fail(c, "screenshots need a renderer");
      return true;
    }
    if (!screenshot_(c.args[0])) Fail(c, "could not write the screenshot " + c.args[0]);
    else Log::Info("script: screenshot " + c.args[0]);
    return true;
  }
  if (cmd == "uncovered") {
    if (step_ == 0) {
      // Every name must be in the scene; like a tap, a scene still loading gets two seconds.
      for (const std::string& name : c.args) {
        if (GameObject::Find(name)) continue;
        if (Now() - stepStarted_ < 2.0) return false;
        Fail(c, "no active scene object named '" + name + "'");
        return true;
      }
      step_ = 1;
      return false;  // let one frame lay the UI out
    }
    if (!CoverCheckSlot()) {
      Fail(c, "uncovered needs the UI");
      return true;
    }
    for (const std::string& name : c.args) {
      GameObject* o = GameObject::Find(name);
      // Looked up again because the object may have gone in the frame between; an empty fault
      // means the check passed.
      std::string fault = o ? CoverCheckSlot()(*o) : "'" + name + "' is gone";
      if (!fault.empty()) {
        Fail(c, fault);
        return true;
      }
    }
    Log::Info("script: uncovered " + c.rest);
    return true;
  }
  if (cmd == "expect") {
    ToFloat(c.args[0], f);
    for (size_t i = logMark_; i < logLines_.size(); ++i) {
      const std::string& line = logLines_[i];
      // The player's own debug lines quote the text searched for, so they must not count as a
      // match.
      if (line.find(c.rest) != std::string::npos && line.rfind("script: line", 0) != 0) {
        logMark_ = i + 1;
        // The next command takes its logMark_ from here, so two equal "expect" lines in a row need
        // two log lines: a match at index 12 makes the next search start at 13.
        commandLogStart_ = i + 1;
        return true;
      }
    }
    // Tested after the search, so a line that arrives in the last frame still counts.
    if (Now() - stepStarted_ > f + 1e-6) {
      Fail(c, "expected a log line containing '" + c.rest + "' within " + c.args[0] + " s; none came");
      return true;
    }
    return false;
  }
  // Parse passes no name without a branch above, so this catches commands given straight to the
  // constructor; a new entry in kShapes needs a branch here too.
  Fail(c, "unknown command '" + cmd + "'");
  return true;
}

}  // namespace engine
