// What the app adds to the engine: its components, its scenes, its settings.
#pragma once

#include <string>
#include <vector>

#include "app/app_options.h"
#include "engine/runtime/runtime.h"

namespace Quorbel {

/// The folders built-in resources come from, in search order: the hand-made
/// assets of the source tree, each activity's assets/ (at
/// gamescenes/games/<id>) and scenes/ (at scenes), then what the build
/// generated. TIDELET_ASSETS (folders separated by ':') replaces them.
std::vector<engine::ResourceRoot> DefaultAssetRoots();
/// Registers the app's components and applies the command line's device facts
/// and server choices.
void SetUpApp(engine::Runtime& runtime, const AppOptions& options);
/// Reads the settings record with the command line's and the environment's
/// server overrides, and sets the engine's plain-http policy from it.
void SetUpServers(const AppOptions& options);
/// Takes the run settings at the top of the --script file (seed, size,
/// scene) for whatever the command line left unset. False with a message when
/// the script cannot be read.
bool ApplyScriptSettings(AppOptions& options, std::string& error);
/// The scene the app opens first.
std::string FirstScene();

}  // namespace Quorbel
