// The engine's parts, listed once: what a program, a test fixture or a
// benchmark puts together to run scenes. RegisterEngineTypes() makes every
// area's component types and resource loaders known; InstallEngineSystems()
// adds the per-frame systems in the order the frame needs them (physics,
// audio, animation, drawing when there is a device, then the UI, which draws
// through the render system). The input, web request, stored preference and
// platform systems stay with whoever owns the window and the data folder
// (Runtime).
#pragma once

#include <memory>

namespace engine {

class Engine;
class RenderDevice;
class RenderSystem;

/// Data loaders and the component types of render, audio, animation, physics,
/// UI and video. Safe to call again.
void RegisterEngineTypes();

struct EngineSystems {
  /// Silent audio on the engine clock (tests, benchmarks, headless runs).
  bool silentAudio = true;
  /// Draws the scene when given (a window or an offscreen surface).
  std::unique_ptr<RenderDevice> device;
};

/// Installs physics, audio, animation, drawing (with a device) and the UI;
/// returns the render system, or nullptr without a device.
RenderSystem* InstallEngineSystems(Engine& engine, EngineSystems systems = {});

}  // namespace engine
