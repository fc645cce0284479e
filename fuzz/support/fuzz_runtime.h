// A headless engine for the targets whose readers build scene objects: the
// whole runtime (drawing included, every frame) on a small offscreen window,
// with the project's assets behind a folder of the target's own files.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/runtime.h"

namespace fuzz {

/// Started on first use; `ownFiles` (paths under TempDir()/assets) are made
/// empty before the asset folders are indexed, so the target can rewrite them.
engine::Runtime& HeadlessRuntime(const std::vector<std::string>& ownFiles = {});

/// Runs n frames.
void StepFrames(int n);

}  // namespace fuzz
