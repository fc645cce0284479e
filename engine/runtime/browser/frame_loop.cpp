// The browser-driven frame loop and the browser's services. main() returns
// into the browser (emscripten unwinds it without running destructors, so
// everything the frames need lives in the loop's own state on the heap); the
// browser then calls one frame per tick. At the end the page hears the exit
// code through Module.onAppEnd.
#include <emscripten/emscripten.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/web/browser_url_opener.h"
#include "engine/runtime/frame_loop.h"

namespace engine {
namespace {

// Frames per second the page asks for (Module.tideletFrameRate); 0 paces
// frames by the display's animation frames, which a hidden tab pauses.
EM_JS(int, tidelet_requested_frame_rate, (), {
  return (typeof Module !== 'undefined' && Module.tideletFrameRate) ? (Module.tideletFrameRate | 0) : 0;
});

EM_JS(void, tidelet_app_ended, (int code), {
  if (Module.onAppEnd) Module.onAppEnd(code);
});

// The persistent folder lives in IndexedDB and is copied there by the page's
// sync (which merges requests that come while one is running).
EM_JS(void, tidelet_sync_data, (const char* path), {
  if (Module.tideletSyncData) Module.tideletSyncData(UTF8ToString(path));
});

struct LoopState {
  Engine* engine;
  long maxFrames;
  long frames = 0;
  std::function<int()> finished;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

void Frame(void* arg) {
  auto* state = static_cast<LoopState*>(arg);
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - state->last).count();
  state->last = now;
  state->engine->StepFrame(seconds);
  ++state->frames;
  if (!Application::IsQuitting() && (state->maxFrames < 0 || state->frames < state->maxFrames)) return;
  emscripten_cancel_main_loop();
  std::unique_ptr<LoopState> owned(state);
  const int code = owned->finished ? owned->finished() : 0;
  // Letting go of `finished` shuts the program down (its captures own it),
  // which also saves what is still unsaved.
  owned.reset();
  tidelet_app_ended(code);
}

}  // namespace

int RunFrameLoop(Engine& engine, long maxFrames, std::function<int()> finished) {
  auto* state = new LoopState{&engine, maxFrames, 0, std::move(finished)};
  // Never returns: the browser takes over (simulated infinite loop).
  emscripten_set_main_loop_arg(&Frame, state, tidelet_requested_frame_rate(), 1);
  return 0;
}

void InstallPlatformServices(Engine& engine, DesktopPlatformOptions options) {
  // Dialogs, reminders, analytics and the rest are drawn and kept by the
  // engine itself, as on the desktop; only opening links is the browser's.
  Platform::InstallDesktop(engine, std::move(options));
  Platform::SetUrls(std::make_unique<BrowserUrlOpener>());
  FileIO::SetAfterWriteHook([](const std::string& path) {
    const std::string& data = Application::persistentDataPath();
    if (!data.empty() && path.compare(0, data.size(), data) == 0) tidelet_sync_data(path.c_str());
  });
  Log::Debug("platform: browser services");
}

}  // namespace engine
