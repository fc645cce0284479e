// Who drives the frames. On the desktop the program's own loop runs them and
// blocks until the app quits; in a browser a page may never block, so the
// browser calls one frame at a time and the program's main returns into it.
// Both end the same way: `finished` runs once after the last frame, and its
// answer is the program's exit code. The implementations are backends:
// desktop/ (blocking) and browser/ (emscripten's main loop).
#pragma once

#include <functional>

namespace engine {

class Engine;
struct DesktopPlatformOptions;

/// Runs frames until Application::Quit() or until maxFrames ran (-1: no
/// limit), then calls `finished`. The desktop returns its answer; the browser
/// returns at once (its page receives the answer when the run ends).
int RunFrameLoop(Engine& engine, long maxFrames, std::function<int()> finished);

/// Installs the operating-system services of this build (desktop or browser).
void InstallPlatformServices(Engine& engine, DesktopPlatformOptions options);

}  // namespace engine
