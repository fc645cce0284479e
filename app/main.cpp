// tidelet-play: parses the command line, builds the engine, registers the
// app's components and scenes, and runs.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/app_setup.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/runtime/frame_loop.h"
#include "engine/input/session_recorder.h"
#include "engine/runtime/runtime.h"

// Each stage can end the program before the next begins: bad arguments or script settings return
// 64, a failed engine start returns 1, and a help request returns 0 before any engine object
// exists.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Quorbel::AppOptions options;
  std::string error;
  if (!Quorbel::ParseAppOptions(args, options, error)) {
    std::fprintf(stderr, "tidelet-play: %s\n", error.c_str());
    return 64;
  }
  if (options.help) {
    std::fputs(Quorbel::AppUsage(), stdout);
    return 0;
  }
  // Runs before options is copied into runtime, so whatever it changes there still reaches the
  // engine.
  if (!Quorbel::ApplyScriptSettings(options, error)) {
    std::fprintf(stderr, "tidelet-play: script: %s\n", error.c_str());
    return 64;
  }

  engine::RuntimeOptions runtime;
  runtime.headless = options.headless;
  runtime.width = options.width;
  runtime.height = options.height;
  // Only a size the user gave is kept as it is; otherwise the window may be fitted to the screen.
  runtime.fitToScreen = !options.sizeGiven;
  runtime.dataDir = options.dataDir;
  runtime.scriptFile = options.script;
  runtime.recordFile = options.record;
  runtime.slowFramesMs = options.slowFramesMs;
  runtime.logLevel = options.logLevel;
  // Roots from the command line enter the list ahead of the default ones added below.
  for (const std::string& root : options.assetRoots) runtime.assetRoots.push_back(root);
  runtime.launchUrl = options.launchUrl;
  for (const engine::ResourceRoot& root : Quorbel::DefaultAssetRoots()) runtime.assetRoots.push_back(root);

  // Shared with the end of the frame loop, which in a browser comes after
  // main has returned.
  auto app = std::make_shared<engine::Runtime>(runtime);
  if (!app->Start(&error)) {
    engine::Log::Error(error);
    std::fprintf(stderr, "tidelet-play: %s\n", error.c_str());
    return 1;
  }
  // Has to come before LoadScene, which relies on the scenes and components registered here.
  Quorbel::SetUpApp(*app, options);
  const std::string scene = options.scene.empty() ? Quorbel::FirstScene() : options.scene;
  if (engine::SessionRecorder* recorder = app->recorder())
    recorder->SetHeader({engine::Random::RunSeed(), options.width, options.height, scene});
  engine::SceneManager::LoadScene(scene);
  // The closing step decides the exit code: a requested screenshot that fails gives 1, otherwise
  // the app's own code is returned.
  return engine::RunFrameLoop(app->engine(), options.frames, [app, screenshot = options.screenshot] {
    if (!screenshot.empty() && !app->Screenshot(screenshot)) return 1;
    engine::Log::Info("bye");
    return app->ExitCode();
  });
}
