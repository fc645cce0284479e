// Puts the engine together for a program: the window (or an offscreen one),
// input from the window or a scripted session, drawing, stored preferences,
// the data folder and the log file, and the asset folders. The app's main
// and the end-to-end tests start everything through it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/resources.h"

namespace engine {

class RenderSystem;
class ScriptPlayer;
class SessionRecorder;

struct RuntimeOptions {
  bool headless = false;
  int width = 1560;
  int height = 720;
  /// Shrink the window (keeping its shape) to what the screen holds.
  bool fitToScreen = false;
  std::string title = "tidelet-play";
  /// The platform's persistent data folder of the app ("" = the XDG default).
  std::string dataDir;
  std::vector<ResourceRoot> assetRoots;
  std::string scriptFile;
  /// Record the session as a script into this file ("" = no recording).
  std::string recordFile;
  /// Extra milliseconds spent on every frame (a slow machine, for tests of recordings).
  int slowFramesMs = 0;
  LogLevel logLevel = LogLevel::Info;
  std::string logFileName = "tidelet-play.log";
  /// The URL the app was started with (a launch link), if any.
  std::string launchUrl;
};

class Runtime {
 public:
  /// The default data folder: $XDG_DATA_HOME/<app> or ~/.local/share/<app>.
  static std::string DefaultDataDir(const std::string& app);
  /// The folder of the running program ("" when the system does not say).
  static std::string ExecutableFolder();

  explicit Runtime(RuntimeOptions options);
  ~Runtime();

  /// Opens the window and installs the systems; false (logged) when the
  /// window or the script cannot be opened.
  bool Start(std::string* error = nullptr);
  /// Runs frames until the app quits or maxFrames ran (-1: no limit).
  void Run(long maxFrames = -1);
  /// Writes what the screen shows now.
  bool Screenshot(const std::string& path);
  int ExitCode() const;

  Engine& engine() { return *engine_; }
  RenderSystem* render() const { return render_; }
  ScriptPlayer* script() const { return script_; }
  SessionRecorder* recorder() const { return recorder_; }
  const RuntimeOptions& options() const { return options_; }

 private:
  RuntimeOptions options_;
  std::unique_ptr<Engine> engine_;
  RenderSystem* render_ = nullptr;
  ScriptPlayer* script_ = nullptr;
  SessionRecorder* recorder_ = nullptr;
};

}  // namespace engine
