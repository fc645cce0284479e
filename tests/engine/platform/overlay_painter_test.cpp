/*
 * Draws a translucent rounded box on a headless device and checks its pixels one by one, then
 * checks the factor that fits overlays to a window.
 */
#include "engine/platform/desktop/overlay_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/render/render_device.h"

namespace engine {
namespace {

std::unique_ptr<RenderDevice> HeadlessDevice() {
  // Must come before the device is created, as SDL reads it when video starts.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  DeviceOptions options;
  options.headless = true;
  return RenderDevice::Create(options);
}

// Toasts and banners are translucent: a box drawn in parts must blend each pixel
// exactly once, or seams show where the parts meet.
TEST(FillRoundedRect, TranslucentBoxIsBlendedOnceEverywhereAndRoundAtTheCorners) {
  auto device = HeadlessDevice();
  ASSERT_TRUE(device);
  device->BeginFrame(Color::black());
  // The box is drawn at 100.4, 100.6 and expected on whole pixels at 100, 101.
  const Rect box{100, 101, 400, 120};
  const float r = 40;
  FillRoundedRect(*device, {100.4f, 100.6f, 400, 120}, r, Color(1, 1, 1, 0.5f));
  Image image;
  ASSERT_TRUE(device->ReadPixels(image));

  int inside = 0, wrong = 0;
  for (int y = 80; y < 240; ++y)
    for (int x = 80; x < 520; ++x) {
      float cx = x + 0.5f, cy = y + 0.5f;
      // Distance past the nearest corner centre, zero along the straight parts; the leftmost
      // column gives 140 - 100.5 = 39.5.
      float dx = std::max({box.x + r - cx, 0.0f, cx - (box.xMax() - r)});
      float dy = std::max({box.y + r - cy, 0.0f, cy - (box.yMax() - r)});
      float d = std::hypot(dx, dy);
      // Pixels near the edge fall in neither group, as smoothing may give them a value in between.
      bool clearlyIn = d < r - 1.5f && cx > box.x + 1 && cx < box.xMax() - 1 && cy > box.y + 1 && cy < box.yMax() - 1;
      bool clearlyOut = d > r + 1.5f || cx < box.x - 1 || cx > box.xMax() + 1 || cy < box.y - 1 || cy > box.yMax() + 1;
      int v = image.Pixel(x, y).r;
      if (clearlyIn) {
        ++inside;
        // White at half strength over black gives 128; blending twice would give about 191.
        wrong += std::abs(v - 128) > 2;
      } else if (clearlyOut) {
        wrong += v != 0;
      }
    }
  EXPECT_GT(inside, 40000);
  EXPECT_EQ(wrong, 0);
}

TEST(OverlayScale, FitsTheReferenceScreenIntoAnyWindow) {
  EXPECT_FLOAT_EQ(OverlayScale(1560, 720), 1.0f);
  EXPECT_FLOAT_EQ(OverlayScale(3120, 1440), 2.0f);
  EXPECT_FLOAT_EQ(OverlayScale(1560, 1440), 1.0f) << "a tall window scales by its width";
  EXPECT_FLOAT_EQ(OverlayScale(1024, 768), 1024 / 1560.0f);
  EXPECT_FLOAT_EQ(OverlayScale(0, 720), 1.0f);
}

}  // namespace
}  // namespace engine
