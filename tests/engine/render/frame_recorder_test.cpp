/*
 * Checks that a frame can be written down as draw calls, compared with the frame on the screen,
 * and replayed on the real device. Begin starts a new recording, the draw calls go to the recorder
 * as to any RenderDevice, Unchanged compares them with the last replayed frame, and Replay carries
 * them out. Only Replay makes the written frame the one that later frames are compared with.
 */
#include "engine/render/frame_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "pixel_assert.h"
#include "test_support.h"

namespace engine {
namespace {

using test::kBlue;
using test::kGreen;
using test::kRed;
using test::PixelNear;

constexpr int kW = 64, kH = 48;

Image Filled(int w, int h, Rgba8 c) {
  Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.SetPixel(x, y, c);
  return image;
}

class FrameRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UseHeadlessSdlDrivers();
    DeviceOptions options;
    options.headless = true;
    options.width = kW;
    options.height = kH;
    std::string error;
    device = RenderDevice::Create(options, &error);
    ASSERT_NE(device, nullptr) << error;
    recorder = std::make_unique<FrameRecorder>(*device);
    red = device->CreateTexture(Filled(4, 4, kRed));
    ASSERT_NE(red, nullptr);
  }

  // Writes one frame: a clear, a textured quad and a filled rectangle.
  void Write(const std::function<void(RenderDevice&)>& draw) {
    recorder->Begin();
    recorder->BeginFrame(Color::black());
    draw(*recorder);
  }

  void Quad(RenderDevice& d, const Texture* t, float x = 0, Color tint = Color::white()) {
    // The quad is 32 pixels square on a frame of 64 x 48, so x = 0 fills the left half and x = 32
    // the right half, down to row 32.
    d.DrawQuad(t, {Vector2{x, 0}, Vector2{x + 32, 0}, Vector2{x + 32, 32}, Vector2{x, 32}}, {0, 0, 1, 1}, tint);
  }

  Image Frame() {
    Image frame;
    EXPECT_TRUE(device->ReadPixels(frame));
    return frame;
  }

  // The recorder refers to the device, so the device is declared first: members are destroyed in
  // reverse order, which takes the texture and the recorder down before it.
  std::unique_ptr<RenderDevice> device;
  std::unique_ptr<FrameRecorder> recorder;
  std::shared_ptr<Texture> red;
};

// What tells a frame from the one on the screen: each change below must make it count as new,
// and the same calls again must not.
TEST_F(FrameRecorderTest, AFrameIsNewExactlyWhenItWouldDrawSomethingElse) {
  auto base = [&](RenderDevice& d) {
    Quad(d, red.get());
    d.FillRect({40, 40, 8, 8}, Color(0, 0, 1, 1), BlendMode::Alpha);
  };
  Write(base);
  EXPECT_FALSE(recorder->Unchanged()) << "nothing is on the screen yet";
  recorder->Replay();
  Write(base);
  EXPECT_TRUE(recorder->Unchanged());

  // Same pixels but a different texture object: the comparison goes by the texture, not by how it
  // looks.
  std::shared_ptr<Texture> samePixels = device->CreateTexture(Filled(4, 4, kRed));
  struct Case {
    const char* what;
    std::function<void(RenderDevice&)> draw;
    std::function<void()> before;
  };
  const Case cases[] = {
      {"a quad moved by a pixel", [&](RenderDevice& d) { Quad(d, red.get(), 1); d.FillRect({40, 40, 8, 8}, Color(0, 0, 1, 1), BlendMode::Alpha); }, nullptr},
      {"another tint", [&](RenderDevice& d) { Quad(d, red.get(), 0, Color(1, 1, 1, 0.5f)); d.FillRect({40, 40, 8, 8}, Color(0, 0, 1, 1), BlendMode::Alpha); }, nullptr},
      {"another texture", [&](RenderDevice& d) { Quad(d, samePixels.get()); d.FillRect({40, 40, 8, 8}, Color(0, 0, 1, 1), BlendMode::Alpha); }, nullptr},
      {"a clip rectangle", [&](RenderDevice& d) { d.SetClipRect({0, 0, 10, 10}); base(d); }, nullptr},
      {"a draw fewer", [&](RenderDevice& d) { Quad(d, red.get()); }, nullptr},
      {"new pixels in the texture", base, [&] { red->Update(Filled(4, 4, kGreen)); }},
      {"another blend mode", base, [&] { red->SetBlendMode(BlendMode::Additive); }},
  };
  // Each replay makes its case the frame the next case is compared with, and changes to red stay
  // in force. The last two cases make the same calls, so the additive blend mode alone makes the
  // final one new.
  for (const Case& c : cases) {
    if (c.before) c.before();
    Write(c.draw);
    EXPECT_FALSE(recorder->Unchanged()) << c.what;
    recorder->Replay();
    // The before step is not run again, so the texture is in the same state for both writes.
    Write(c.draw);
    EXPECT_TRUE(recorder->Unchanged()) << c.what << ", written again";
    recorder->Replay();
  }
  recorder->Invalidate();
  // These are the calls just replayed, which would count as unchanged had Invalidate not been
  // called.
  Write(cases[std::size(cases) - 1].draw);
  EXPECT_FALSE(recorder->Unchanged()) << "after Invalidate";
}

// The replay draws the same picture the calls would have drawn directly, render targets included.
TEST_F(FrameRecorderTest, ReplayDrawsWhatTheCallsDraw) {
  std::shared_ptr<Texture> target = device->CreateRenderTarget(16, 16);
  ASSERT_NE(target, nullptr);
  auto draw = [&](RenderDevice& d) {
    d.SetRenderTarget(target.get());
    d.Clear(Color(0, 0, 1, 1));
    d.SetRenderTarget(nullptr);
    Quad(d, red.get());
    d.SetClipRect({0, 0, 8, 8});
    // The 16 x 16 target is stretched over the red quad but clipped to 8 x 8, so pixel (2, 2)
    // shows its blue and pixel (20, 20) stays red.
    Quad(d, target.get(), 0);
    d.ResetClipRect();
    d.FillRect({40, 40, 8, 8}, Color(0, 1, 0, 1), BlendMode::Alpha);
  };
  device->BeginFrame(Color::black());
  draw(*device);
  Image direct = Frame();
  Write(draw);
  // The recorder follows the target switches while writing, so it ends on the screen as the calls
  // did.
  EXPECT_EQ(recorder->RenderTarget(), nullptr);
  recorder->Replay();
  Image replayed = Frame();
  ASSERT_EQ(direct.rgba, replayed.rgba);
  EXPECT_TRUE(PixelNear(replayed.Pixel(2, 2), kBlue, 2)) << "inside the clip: the render target";
  EXPECT_TRUE(PixelNear(replayed.Pixel(20, 20), kRed, 2));
  EXPECT_TRUE(PixelNear(replayed.Pixel(44, 44), kGreen, 2));
}

// A text drawn again later in a frame frees the picture written earlier: the replay leaves it out.
TEST_F(FrameRecorderTest, ATextureFreedAfterItWasWrittenIsLeftOut) {
  std::shared_ptr<Texture> gone = device->CreateTexture(Filled(4, 4, kBlue));
  Write([&](RenderDevice& d) {
    Quad(d, gone.get(), 0);
    Quad(d, red.get(), 32);
  });
  // The draw calls took a raw pointer, so writing the quad did not keep the texture alive.
  gone.reset();
  recorder->Replay();
  Image frame = Frame();
  // The left half shows the black of the clear, and the red quad written after the missing one is
  // still drawn.
  EXPECT_TRUE(PixelNear(frame.Pixel(10, 10), {0, 0, 0, 255}, 2));
  EXPECT_TRUE(PixelNear(frame.Pixel(40, 10), kRed, 2));
}

}  // namespace
}  // namespace engine
