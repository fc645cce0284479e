// Replays a scripted session: one command a line, so that end-to-end tests,
// demos and bug reports drive the app the same way.
//
//   # text                     a comment (blank lines are ignored too)
//   wait SECONDS               let the app run
//   frames N                   let the app run N frames
//   tap X Y                    press and release finger 0 at window pixels (from the top-left)
//   down FINGER X Y            put a finger down
//   move FINGER X Y            move it
//   up FINGER                  lift it
//   tapobj NAME                tap the centre of a scene object's collider or rect
//                              (a name or a path such as root/ok_btn)
//   dragobj NAME DX DY SECONDS drag from that centre by DX, DY pixels over SECONDS
//   back                       press and release the back key
//   screenshot PATH            write what the screen shows as a PNG
//   uncovered NAME...          fail unless each named UI object is drawn whole:
//                              on the screen and under no other UI (edge buttons)
//   expect SECONDS TEXT        fail unless a log line containing TEXT appears
//                              within SECONDS (lines logged since the previous
//                              command began count too)
//   log TEXT                   write TEXT to the log (a marker for readers)
//   quit                       end the app (exit code 0, or 2 if anything failed)
//
// Settings of the run, only before the first command (a recorded session
// starts with them; the command line's own flags win):
//   seed N                     seed every draw of chance with N
//   size WxH                   the window size in pixels
//   scene NAME                 the scene to start in
//
// Frame-exact input, as --record writes it (F counts frames from the script's
// start; several lines may share a frame, and none of them takes one):
//   at F down FINGER X Y       at F move FINGER X Y       at F up FINGER X Y
//   at F cancel FINGER X Y     at F back down             at F back up
//   (FINGER "mouse" for the mouse's left button)
//   at F ready KIND            work of another thread (KIND web, video, network
//                              test ...) was taken up in frame F: the replay takes
//                              the same piece up in the same frame (core/handover.h)
//   at F screenshot PATH       a screenshot the recorded session took in frame F
//
// A failed command (an unknown command, a bad number, a missing object, an
// expected line that never came) logs "script: line N: ..." and ends the app
// with exit code 2. In a headless run the app also ends after the last line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;

/// The run settings at the top of a script; unset ones are left to the
/// command line and the defaults.
struct ScriptSettings {
  std::optional<std::uint64_t> seed;
  int width = 0;   ///< 0: not set
  int height = 0;
  std::string scene;
};

struct ScriptCommand {
  int line = 0;
  std::string name;
  std::vector<std::string> args;
  std::string rest;  // the text after the first argument (for expect) or after the name (log)
};

class ScriptPlayer : public System {
 public:
  /// Finds where to press on an object: window pixels from the top-left.
  using Locator = std::function<std::optional<Vector2>(GameObject&)>;
  /// Writes a screenshot to the path; false when it could not.
  using ScreenshotFn = std::function<bool(const std::string& path)>;
  /// What hides part of an object ("" when nothing does), for "uncovered".
  using CoverCheck = std::function<std::string(GameObject&)>;

  static bool Parse(const std::string& text, std::vector<ScriptCommand>& out, std::string& error,
                    ScriptSettings* settings = nullptr);
  /// The settings at the top of a script file; false (with a message) when
  /// it cannot be read or parsed.
  static bool ReadSettings(const std::string& file, ScriptSettings& out, std::string& error);
  static std::unique_ptr<ScriptPlayer> FromFile(const std::string& file, std::string& error);

  explicit ScriptPlayer(std::vector<ScriptCommand> commands);
  ~ScriptPlayer() override;

  static void AddLocator(Locator locator);
  static void ClearLocators();
  /// The check "uncovered" runs (the UI installs it); ClearLocators removes it too.
  static void SetCoverCheck(CoverCheck check);
  void SetScreenshot(ScreenshotFn fn) { screenshot_ = std::move(fn); }
  /// Quit the app after the last command (headless runs).
  void SetQuitAtEnd(bool quit) { quitAtEnd_ = quit; }

  bool finished() const { return next_ >= commands_.size() && !busy_; }
  bool failed() const { return failed_; }
  const std::string& failure() const { return failure_; }

  void Input() override;  // runs before the engine's input phase applies the queue

 private:
  bool Execute(const ScriptCommand& c);  // false: the command is still running
  void Fail(const ScriptCommand& c, const std::string& message);
  std::optional<Vector2> Locate(const ScriptCommand& c, const std::string& name, bool& retry);

  std::vector<ScriptCommand> commands_;
  size_t next_ = 0;
  long long frame_ = 0;  // frames the player has seen, this one included
  bool busy_ = false;
  int step_ = 0;
  double stepStarted_ = 0;
  Vector2 dragFrom_, dragBy_;
  size_t logMark_ = 0;
  size_t commandLogStart_ = 0;
  std::vector<std::string> logLines_;
  int sink_ = 0;
  ScreenshotFn screenshot_;
  bool quitAtEnd_ = false;
  bool failed_ = false;
  std::string failure_;
};

}  // namespace engine
