/*
 * Prepares the engine for the app: where assets are searched, which device facts, language and
 * servers apply, and which services start later. SetUpApp runs the steps in a fixed order and
 * calls SetUpServers on the way. ApplyScriptSettings edits the options that SetUpApp only reads,
 * so it has to run first for a script's seed to count. The application services wait for the first
 * loaded scene.
 */
#include "app/app_setup.h"

#include "engine/core/random.h"

#include "app/app_components.h"
#include "app/dev/activity_registry.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/util/qb_application.h"
#include "app/util/qb_firebase_manager.h"
#include "app/util/sound_switch.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/server_settings.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/data/localization.h"
#include "engine/input/script_player.h"
#include "engine/net/transport_policy.h"
#include "engine/platform/platform.h"
#include "engine/render/scene/render_context.h"
#include "engine/runtime/runtime.h"

#ifndef TIDELET_SOURCE_ASSETS
// Fallback for builds that do not define the path. It is relative, so it is resolved against the
// working directory.
#define TIDELET_SOURCE_ASSETS "assets"
#endif
#ifndef TIDELET_BUILD_ASSETS
#define TIDELET_BUILD_ASSETS "build/assets"
#endif

namespace Quorbel {

// Uses the first source that applies: the environment variable, then an installed asset folder,
// then the source and build folders. The earlier two return at once and are not mixed with the
// rest.
std::vector<engine::ResourceRoot> DefaultAssetRoots() {
  std::vector<engine::ResourceRoot> roots;
  if (const std::string env = engine::Platform::Environment("TIDELET_ASSETS"); !env.empty()) {
    std::stringstream ss(env);
    std::string part;
    // Empty parts are skipped, so "a::b" gives the two folders a and b.
    while (std::getline(ss, part, ':'))
      if (!part.empty()) roots.push_back(part);
    return roots;
  }
  // An installed copy (cmake --install) keeps every asset beside the program, in one folder.
  if (std::string bin = engine::Runtime::ExecutableFolder(); !bin.empty()) {
    std::filesystem::path installed = std::filesystem::path(bin) / ".." / "share" / "tidelet-play" / "assets";
    // With an error code, a folder that is missing or cannot be read counts as not installed
    // instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_directory(installed, ec)) {
      roots.push_back(std::filesystem::weakly_canonical(installed, ec).string());
      return roots;
    }
  }
  // The shared hand-made assets, each activity's own folders, then what the
  // build generated from art/ and the activities' drawings and recipes.
  roots.push_back(TIDELET_SOURCE_ASSETS);
  for (const Dev::ActivityEntry& activity : Dev::Activities()) {
    // An empty string means that the activity has no such folder. The first character is read
    // directly, so the pointer must not be null.
    if (*activity.assetsFolder)
      roots.push_back({activity.assetsFolder, std::string("gamescenes/games/") + activity.contentsName});
    if (*activity.scenesFolder) roots.push_back({activity.scenesFolder, "scenes"});
  }
  roots.push_back(TIDELET_BUILD_ASSETS);
  return roots;
}

// The order matters: components are registered before settings are read, and the device's language
// code is set before systemLanguageCode is asked for the default and the localization language.
void SetUpApp(engine::Runtime& runtime, const AppOptions& options) {
  RegisterAppComponents();
  engine::Random::SeedForRun(options.seed);
  // The command line overrides the locale's facts.
  if (!options.language.empty()) engine::Platform::Device().SetLanguageCode(options.language);
  if (!options.country.empty()) engine::Platform::Device().SetCountryCode(options.country);
  engine::RenderContext::SetDefaultLanguage(engine::Application::systemLanguageCode());
  engine::Localization::Load();
  engine::Localization::SetLanguage(engine::Application::systemLanguageCode());
  SetUpServers(options);
  Util::QBApplication::SetUseEditorApplication(options.editor);
  // The application services start once the first scene has loaded.
  static int firstLoad = 0;
  // The id is static so that the lambda can reach it without a capture. The listener removes
  // itself on its first call, so later scene loads do not start the services again.
  firstLoad = engine::SceneManager::AddSceneLoadedListener([](const engine::Scene&) {
    engine::SceneManager::RemoveSceneLoadedListener(firstLoad);
    Util::QBApplication::InitApplication();
    Util::QBFirebaseManager::InitRuntime();
    Util::SoundSwitch::Apply();
  });
}

void SetUpServers(const AppOptions& options) {
  Util::QBProjectAppSettings::RegisterLoader();
  Util::ServerSettings::CommandLine flags;
  flags.server = options.server;
  flags.allowInsecureHttp = options.allowInsecureHttp;
  flags.testMode = options.testMode;
  flags.internetTestHost = options.internetTestHost;
  // Handed over before Reload, so that the record read next can take the overrides in.
  Util::ServerSettings::SetCommandLine(flags);
  Util::QBSettingAppInfomation::Reload();
  const Util::QBProjectAppSettings& settings = Util::QBSettingAppInfomation::Instance();
  // The policy comes from the reloaded record, not straight from the options, and is set before
  // the loop below asks about each address.
  engine::AllowInsecureHttp(settings.allowInsecureHttp);
  if (settings.allowInsecureHttp) engine::Log::Warning("plain http is allowed to every host");
  // A refused address would only show up much later, as failed requests.
  for (const std::string* address : {&settings.patcherServerUrl, &settings.patcherTestServerUrl, &settings.eventLogUrl,
                                     &settings.pushServerUrl, &settings.moreAppsUrl_googlemarket,
                                     &settings.moreAppsUrl_amazon}) {
    // An empty address is passed over without a warning. A refused one is only reported, and
    // startup goes on.
    if (address->empty()) continue;
    if (std::string refusal = engine::TransportRefusal(*address); !refusal.empty())
      engine::Log::Warning(engine::Format("server {0} will be refused: {1}", {engine::RedactUrl(*address), refusal}));
  }
  engine::Log::Debug(engine::Format("event log at {0}, internet test host {1}",
                                    {engine::RedactUrl(settings.eventLogUrl), settings.internetTestHost}));
}

bool ApplyScriptSettings(AppOptions& options, std::string& error) {
  if (options.script.empty()) return true;
  engine::ScriptSettings settings;
  if (!engine::ScriptPlayer::ReadSettings(options.script, settings, error)) return false;
  if (settings.seed && options.seed.empty()) options.seed = std::to_string(*settings.seed);
  // A width above zero marks a script that sets a size, and the height is taken along with it. A
  // script with 800 by 600 changes the default 1560 by 720, but not a size given with --size.
  if (settings.width > 0 && !options.sizeGiven) {
    options.width = settings.width;
    options.height = settings.height;
  }
  if (!settings.scene.empty() && options.scene.empty()) options.scene = settings.scene;
  return true;
}

std::string FirstScene() { return "Intro"; }

}  // namespace Quorbel
