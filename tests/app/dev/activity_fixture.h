// A headless engine with the app's real assets for an activity:
// templates, animators, physics, a silent mixer, the UI, the platform fakes,
// the scene flow's and every activity's components, and a scene with the
// two cameras as the activity scene sets them. Random draws come from a queue
// the test fills; an empty queue draws the lowest value. With `drawn` the
// frames are also drawn, headless by the software renderer, for tests that
// read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "app/app_components.h"
#include "app/app_setup.h"
#include "app/dev/activity_preview.h"
#include "app/dev/activity_registry.h"
#include "app/dev/bubbletap/bubble_tap_framework.h"
#include "app/dev/cardflip/card_flip_framework.h"
#include "app/dev/effect_spawn_controller.h"
#include "app/dev/qb_base_interactive.h"
#include "app/dev/qb_scene_controller.h"
#include "app/dev/tidelet_base_framework.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_resource_loader.h"
#include "app/util/qb_sound_manager.h"
#include "app/util/sound_list.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/data/player_prefs.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/physics/physics_2d.h"
#include "engine/platform/platform.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_system.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"
#include "engine/render/render_device.h"
#include "engine/runtime/engine_parts.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Dev::testing {

class ActivityTest : public engine::testing::EngineTest {
 protected:
  void SetUpEngine(const std::string& contentsName, int width = 1600, int height = 900, bool drawn = false) {
    engine::Screen::SetSize(width, height);
    engine::Application::SetPersistentDataPath(harness.dataDir().string());
    engine::PlayerPrefs::Open((harness.dataDir() / "prefs.json").string());
    engine::Resources::SetRoots(DefaultAssetRoots());
    engine::RegisterEngineTypes();
    RegisterAppComponents();
    engine::EngineSystems systems;
    if (drawn) {
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("SDL_RENDER_DRIVER", "software", 1);
      engine::DeviceOptions options;
      options.headless = true;
      options.width = width;
      options.height = height;
      std::string error;
      systems.device = engine::RenderDevice::Create(options, &error);
      EXPECT_NE(systems.device, nullptr) << error;
    }
    render = engine::InstallEngineSystems(engine(), std::move(systems));
    fakes = engine::Platform::InstallForTests(&engine());
    Util::QBListDataManager::activityName = "games";
    Util::QBListDataManager::contentsName = contentsName;

    engine::GameObject* main = engine::GameObject::Create("Main Camera");
    main->SetTag("MainCamera");
    main->transform()->SetPosition({0, 0, -10});
    main->AddComponent<engine::Camera>()->orthographicSize = 5;
    engine::GameObject* ui = engine::GameObject::Create("UICamera");
    ui->transform()->SetPosition({0, 0, -10});
    auto* uiCamera = ui->AddComponent<engine::Camera>();
    uiCamera->depth = 1;
    uiCamera->clearFlags = engine::CameraClearFlags::Depth;
    uiCamera->cullingMask = 0;
    engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  }

  void TearDown() override {
    engine::PlayerPrefs::Close();
    engine::Resources::Clear();
    engine::Screen::Reset();
  }

  /// The draw function the activities' random sources are set to.
  int Draw(int min, int max) {
    ++drawCount;
    if (draws.empty()) return min;
    const int value = draws.front();
    draws.pop_front();
    return value;
  }

  /// Instantiates the content's two templates as the activity loader does.
  engine::GameObject* OpenActivity(const std::string& contentsName) {
    const std::string folder = Util::QBListDataManager::GetResourceContentsPath("prefabs");
    engine::GameObject* activity = engine::Instantiate(Util::QBResourceLoader::Load<engine::Template>(folder + "activity"));
    overlay = engine::Instantiate(Util::QBResourceLoader::Load<engine::Template>(folder + contentsName + "_ui"));
    EXPECT_NE(activity, nullptr);
    EXPECT_NE(overlay, nullptr);
    return activity;
  }

  /// Names of the effects (not the music) the sound manager is playing now.
  static std::vector<std::string> PlayingClips() {
    std::vector<std::string> names;
    if (engine::GameObject* sound = Util::QBSoundManager::soundObj())
      for (auto* source : sound->GetComponents<engine::AudioSource>())
        if (source->isPlaying() && !source->loop() && source->clip()) names.push_back(source->clip()->name());
    std::sort(names.begin(), names.end());
    return names;
  }

  /// Runs frames until the condition holds (at most `seconds`); false if it never did.
  template <class F>
  bool RunUntil(F&& condition, double seconds) {
    const double end = engine::Time::timeAsDouble() + seconds;
    while (!condition()) {
      if (engine::Time::timeAsDouble() > end) return false;
      StepFrames(1);
    }
    return true;
  }

  std::deque<int> draws;
  int drawCount = 0;
  /// The render system when the frames are drawn, else nullptr.
  engine::RenderSystem* render = nullptr;
  engine::GameObject* overlay = nullptr;
  engine::FakePlatform fakes;
};

}  // namespace Quorbel::Dev::testing
