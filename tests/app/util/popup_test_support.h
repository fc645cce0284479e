// A headless engine with what the popups need: the app's real assets
// (templates, pictures, sounds, the localisation table), templates, the UI,
// the animator, a silent mixer and the platform fakes. With `draw` the UI is
// drawn into an offscreen window so a test can look at pixels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "engine/runtime/engine_parts.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util::testing {

class PopupTest : public engine::testing::EngineTest {
 protected:
  /// With `draw`, the UI is drawn into an offscreen window of that size.
  void SetUpEngine(bool draw, int width = 1560, int height = 720) {
    engine::Screen::Reset();
    engine::Screen::SetSize(width, height);
    engine::Resources::SetRoots(DefaultAssetRoots());
    engine::RegisterEngineTypes();
    RegisterPopupComponents();
    engine::EngineSystems systems;
    if (draw) {
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      engine::DeviceOptions options;
      options.headless = true;
      options.width = width;
      options.height = height;
      std::string error;
      auto device = engine::RenderDevice::Create(options, &error);
      ASSERT_TRUE(device) << error;
      systems.device = std::move(device);
    }
    render = engine::InstallEngineSystems(engine(), std::move(systems));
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

  /// What the screen shows now.
  engine::Image Capture() {
    engine::Image image;
    EXPECT_TRUE(render && render->Capture(image));
    return image;
  }

  /// A UI object's rect in window pixels (origin top-left).
  static engine::Rect WindowRect(engine::GameObject* object) {
    auto* rect = dynamic_cast<engine::ui::RectTransform*>(object->transform());
    engine::ui::Canvas::ForceUpdateCanvases();
    auto corners = rect->worldCorners();
    engine::Vector2 a = engine::ui::RectTransformUtility::WorldToScreenPoint(rect, corners[0]);
    engine::Vector2 b = engine::ui::RectTransformUtility::WorldToScreenPoint(rect, corners[2]);
    const float h = static_cast<float>(engine::Screen::height());
    return {std::min(a.x, b.x), h - std::max(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  }

  /// Mean colour of a window-pixel rectangle.
  static engine::Color MeanColor(const engine::Image& image, engine::Rect r) {
    double sum[3] = {0, 0, 0};
    long n = 0;
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(image.height, static_cast<int>(r.yMax())); ++y)
      for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(image.width, static_cast<int>(r.xMax())); ++x, ++n) {
        engine::Rgba8 p = image.Pixel(x, y);
        sum[0] += p.r, sum[1] += p.g, sum[2] += p.b;
      }
    if (n == 0) return {};
    return {static_cast<float>(sum[0] / n / 255), static_cast<float>(sum[1] / n / 255),
            static_cast<float>(sum[2] / n / 255), 1};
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
