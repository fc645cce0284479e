// A headless engine for the scene flow: templates, the UI with an event
// system, a silent mixer, the platform fakes, the scene flow's components,
// and an asset folder of the test's own (a plain loading screen, and what a
// test writes). Scenes are built in code; each has a main camera and, unless
// registered without, a "UICamera".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_components.h"
#include "app/dev/qb_scene_controller.h"
#include "app/dev/tidelet_base_framework.h"
#include "app/util/qb_popup_manager.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/data/localization.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/input/script_player.h"
#include "engine/platform/fake/fake_analytics.h"
#include "engine/platform/fake/fake_dialogs.h"
#include "engine/platform/platform.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/ui_system.h"
#include "engine/runtime/engine_parts.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Dev::testing {

class SceneFlowTest : public engine::testing::EngineTest {
 protected:
  static constexpr const char* kLoadingCanvas = R"({
    "name": "LoadingCanvas", "rect": {},
    "components": [{"type": "Canvas", "renderMode": "ScreenSpaceCamera", "sortingOrder": 1000}],
    "children": [{"name": "blocker", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                  "components": [{"type": "Image", "color": "#7BDEFF"}]}]
  })";

  void SetUp() override {
    engine::Screen::Reset();
    assets = harness.dataDir() / "assets";
    WriteAsset("_common/prefabs/LoadingCanvas.json", kLoadingCanvas);
    engine::Resources::SetRoots({assets.string()});
    engine::RegisterEngineTypes();
    RegisterAppComponents();
    engine::InstallEngineSystems(engine());
    fakes = engine::Platform::InstallForTests(&engine());
    engine::Localization::LoadText(R"({"exit_program": {"en": "Press back again to leave"}})", "terms");
    engine::Localization::SetLanguage("en");
    for (const char* name : {"MainScene", "Activity", "VideoZone", "VideoScene", "MoreAppsScene"})
      RegisterScene(name, true);
    RegisterScene("Bare", false);
  }

  void TearDown() override {
    engine::ScriptPlayer::ClearLocators();
    engine::Resources::Clear();
    engine::Localization::Clear();
    engine::Screen::Reset();
  }

  /// A scene built in code: cameras and an event system.
  static void RegisterScene(const std::string& name, bool withUICamera) {
    engine::SceneManager::RegisterScene(name, [withUICamera] { BuildCameras(withUICamera); });
  }
  static void BuildCameras(bool withUICamera) {
    engine::GameObject* main = engine::GameObject::Create("Main Camera");
    main->SetTag("MainCamera");
    main->AddComponent<engine::Camera>();
    if (withUICamera) engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>()->depth = 1;
    engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  }

  /// Opens a scene at once (no loading screen) and lets it start, and what
  /// its starts make start too.
  void OpenScene(const std::string& name) {
    engine::SceneManager::LoadScene(name);
    StepFrames(3);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, name) << ::testing::PrintToString(log().Lines());
  }

  void WriteAsset(const std::string& path, const std::string& text) {
    std::filesystem::path file = assets / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
    if (engine::Resources::Roots().size()) engine::Resources::Refresh();
  }

  QBSceneController* Controller() { return QBSceneController::Instance(); }
  std::string ActiveScene() const { return engine::SceneManager::GetActiveScene().name; }
  double Now() const { return engine::Time::timeAsDouble(); }

  /// Runs frames until the condition holds (at most `seconds`); false if it never did.
  template <class F>
  bool RunUntil(F&& condition, double seconds = 10) {
    const double end = Now() + seconds;
    while (!condition()) {
      if (Now() > end) return false;
      StepFrames(1);
    }
    return true;
  }

  /// Taps the middle of a UI object, as a finger would.
  void TapUI(engine::GameObject* object) {
    ASSERT_NE(object, nullptr);
    auto* rect = dynamic_cast<engine::ui::RectTransform*>(object->transform());
    ASSERT_NE(rect, nullptr) << object->name() << " is not a UI object";
    engine::ui::Canvas::ForceUpdateCanvases();
    engine::Vector2 at;
    ASSERT_TRUE(engine::ui::RectTransformUtility::CentreInWindow(rect, at)) << object->name();
    harness.Tap(at.x, at.y);
  }

  std::filesystem::path assets;
  engine::FakePlatform fakes;
};

}  // namespace Quorbel::Dev::testing
