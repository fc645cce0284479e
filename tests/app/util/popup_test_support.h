// A headless engine with what the popups need: the app's real assets
// (templates, pictures, sounds, the localisation table), templates, the UI,
// the animator, a silent mixer and the platform fakes. With `draw` the UI is
// drawn into an offscreen window so a test can look at pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/app_setup.h"
#include "app/util/qb_popup_manager.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/screen.h"
#include "engine/data/localization.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/platform/fake/fake_dialogs.h"
#include "engine/platform/platform.h"
#include "engine/render/image.h"
#include "engine/render/render_device.h"
#include "engine/render/scene/render_context.h"
#include "engine/render/scene/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/ui_system.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util::testing {

class PopupTest : public engine::testing::EngineTest {
 protected:
  void SetUpEngine(bool draw) {
    engine::Screen::Reset();
    engine::Resources::SetRoots(DefaultAssetRoots());
    engine::InstallDataLoaders();
    engine::RegisterRenderComponents();
    engine::RegisterAudioComponents();
    engine::RegisterAnimComponents();
    engine::ui::RegisterUIComponents();
    RegisterPopupComponents();
    engine::AudioSystem::Install(engine(), true);
    engine::Animation::Install(engine());
    if (draw) {
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      engine::DeviceOptions options;
      options.headless = true;
      std::string error;
      auto device = engine::RenderDevice::Create(options, &error);
      ASSERT_TRUE(device) << error;
      render = engine::RenderSystem::Install(engine(), std::move(device));
    }
    engine::ui::UI::Install(engine());
    fakes = engine::Platform::InstallForTests(&engine());
    ASSERT_TRUE(engine::Localization::Load());
    SetLanguage("en");
  }
  void SetUp() override { SetUpEngine(false); }
  void TearDown() override {
    engine::Resources::Clear();
    engine::Localization::Clear();
    engine::Screen::Reset();
  }

  void SetLanguage(const std::string& code) {
    engine::Localization::SetLanguage(code);
    engine::RenderContext::SetDefaultLanguage(code);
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

  /// Writes a picture for a person to look at when ENGINE_RENDER_TEST_OUTPUT names a folder.
  static void SaveForInspection(const engine::Image& image, const std::string& name) {
    const char* dir = std::getenv("ENGINE_RENDER_TEST_OUTPUT");
    if (dir && *dir) engine::EncodePng(image, std::string(dir) + "/" + name + ".png");
  }

  engine::FakePlatform fakes;
  engine::RenderSystem* render = nullptr;
};

}  // namespace Quorbel::Util::testing
