/*
 * Builds one engine runtime per process on first use and steps it frame by frame. A static pointer
 * holds it, so only the first call's list of own files takes effect.
 */
#include "fuzz/support/fuzz_runtime.h"

#include <cstdlib>

#include "engine/render/scene/render_system.h"
#include "fuzz/support/fuzz_support.h"

namespace fuzz {

engine::Runtime& HeadlessRuntime(const std::vector<std::string>& ownFiles) {
  static engine::Runtime* runtime = [&] {
    QuietLog();
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (const std::string& f : ownFiles) WriteTemp("assets/" + f, "{}");
    engine::RuntimeOptions options;
    options.headless = true;
    options.width = 320;
    options.height = 180;
    options.dataDir = (TempDir() / "data").string();
    options.assetRoots = {(TempDir() / "assets").string(), TIDELET_SOURCE_DIR "/assets"};
    options.logLevel = engine::LogLevel::Warning;
    // Held by a raw pointer and never deleted, so its destructor does not run among those of other
    // statics at exit.
    auto* r = new engine::Runtime(options);
    std::string error;
    Check(r->Start(&error), "the headless runtime starts");
    engine::Log::SetConsole(false);
    r->render()->SetDrawInterval(1);
    return r;
  }();
  return *runtime;
}

void StepFrames(int n) {
  for (int i = 0; i < n; ++i) HeadlessRuntime().engine().StepFrame();
}

}  // namespace fuzz
