// The blocking frame loop and the desktop services.
#include "engine/runtime/frame_loop.h"

#include "engine/core/engine.h"
#include "engine/platform/platform.h"

namespace engine {

int RunFrameLoop(Engine& engine, long maxFrames, std::function<int()> finished) {
  engine.Run(maxFrames);
  return finished ? finished() : 0;
}

void InstallPlatformServices(Engine& engine, DesktopPlatformOptions options) {
  Platform::InstallDesktop(engine, std::move(options));
}

}  // namespace engine
