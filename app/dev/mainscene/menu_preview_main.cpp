// tidelet-play-menu: the app binary with the main menu and the account
// module's popups wired in, for scripted previews and screenshots of the
// menu until the app's own start-up registers them. Built only as that
// program (the define below); inside the app library this file is empty.
//
// TIDELET_KIDSLOCK_SEED (a number) makes the parental gate ask the same
// numbers on every run, so that a script can pass it; only this preview
// reads it.
#ifdef TIDELET_MENU_PREVIEW_MAIN

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/account/kids_lock_popup.h"
#include "app/account/membership_manager.h"
#include "app/app_options.h"
#include "app/app_setup.h"
#include "app/dev/effect_spawn_controller.h"
#include "app/dev/main_scene.h"
#include "app/dev/qb_base_interactive.h"
#include "app/dev/qb_scene_controller.h"
#include "app/dev/tidelet_base_framework.h"
#include "app/util/qb_popup_manager.h"
#include "app/util/sound_list.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui_system.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Quorbel::AppOptions options;
  std::string error;
  if (!Quorbel::ParseAppOptions(args, options, error)) {
    std::fprintf(stderr, "tidelet-play-menu: %s\n", error.c_str());
    return 64;
  }
  if (options.help) {
    std::fputs(Quorbel::AppUsage(), stdout);
    return 0;
  }

  engine::RuntimeOptions runtime;
  runtime.headless = options.headless;
  runtime.width = options.width;
  runtime.height = options.height;
  runtime.dataDir = options.dataDir;
  runtime.scriptFile = options.script;
  runtime.logLevel = options.logLevel;
  runtime.assetRoots = options.assetRoots;
  for (const std::string& root : Quorbel::DefaultAssetRoots()) runtime.assetRoots.push_back(root);

  engine::Runtime app(runtime);
  if (!app.Start(&error)) {
    engine::Log::Error(error);
    std::fprintf(stderr, "tidelet-play-menu: %s\n", error.c_str());
    return 1;
  }
  Quorbel::SetUpApp(app, options);
  engine::ui::RegisterUIComponents();
  engine::ui::UI::Install(app.engine());
  Quorbel::Util::SoundList::RegisterLoader();
  Quorbel::Util::RegisterPopupComponents();
  Quorbel::Dev::TideletBaseFramework::RegisterComponent();
  Quorbel::Dev::QBBaseInteractive::RegisterComponent();
  Quorbel::Dev::EffectSpawnController::RegisterComponent();
  Quorbel::Dev::RegisterSceneFlowComponents();
  Quorbel::Dev::RegisterMainSceneComponents();
  Quorbel::Account::RegisterAccountComponents();
  if (const char* seed = std::getenv("TIDELET_KIDSLOCK_SEED"); seed && *seed)
    Quorbel::Account::KidsLockPopup::SeedRandom(static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)));

  engine::SceneManager::LoadScene(options.scene.empty() ? std::string("MainScene") : options.scene);
  app.Run(options.frames);
  if (!options.screenshot.empty() && !app.Screenshot(options.screenshot)) return 1;
  engine::Log::Info("bye");
  return app.ExitCode();
}

#endif  // TIDELET_MENU_PREVIEW_MAIN
