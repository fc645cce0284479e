/*
 * Passes type registration and system installation on to the engine's separate areas, keeping no
 * state of its own.
 */
#include "engine/runtime/engine_parts.h"

#include "engine/anim/animation_system.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/data/template.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/render_device.h"
#include "engine/render/scene/render_system.h"
#include "engine/ui/ui_system.h"
#include "engine/video/video_player.h"

namespace engine {

void RegisterEngineTypes() {
  InstallDataLoaders();
  RegisterRenderComponents();
  RegisterAudioComponents();
  RegisterAnimComponents();
  RegisterPhysicsComponents();
  ui::RegisterUIComponents();
  RegisterVideoComponents();
}

RenderSystem* InstallEngineSystems(Engine& engine, EngineSystems systems) {
  Physics2D::Install(engine);
  AudioSystem::Install(engine, systems.silentAudio);
  Animation::Install(engine);
  // The device is tested before it is moved out of systems. Without one, render stays null and the
  // UI is still installed after it.
  RenderSystem* render = systems.device ? RenderSystem::Install(engine, std::move(systems.device)) : nullptr;
  ui::UI::Install(engine);
  return render;
}

}  // namespace engine
