#include "engine/render/render_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/render/screenshot.h"
#include "test_support.h"
#include "pixel_assert.h"

namespace engine {
namespace {

using test::kBlack;
using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kWhite;
using test::PixelNear;

constexpr int kW = 320;
constexpr int kH = 240;

// Each test runs on the headless software renderer and on the accelerated renderer that a window
// gets (SDL's offscreen driver offers one through EGL where the machine has it).
enum class Renderer { HeadlessSoftware, Accelerated };

std::string RendererLabel(const ::testing::TestParamInfo<Renderer>& info) {
  return info.param == Renderer::HeadlessSoftware ? "Software" : "Accelerated";
}

class RenderDeviceTest : public ::testing::TestWithParam<Renderer> {
 protected:
  void SetUp() override {
    test::UseHeadlessSdlDrivers();
    Reopen(kW, kH);
    if (GetParam() == Renderer::Accelerated && device->RendererName() == "software") {
      GTEST_SKIP() << "no accelerated renderer on this machine";
    }
  }

  // The device of this test's renderer again, with a screen of `width` x `height`.
  void Reopen(int width, int height) {
    device.reset();
    DeviceOptions options;
    options.headless = GetParam() == Renderer::HeadlessSoftware;
    options.width = width;
    options.height = height;
    // A window on a machine without a GPU draws in software unless a renderer is named.
    const bool name = GetParam() == Renderer::Accelerated && !SDL_getenv("SDL_RENDER_DRIVER");
    if (name) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    std::string error;
    device = RenderDevice::Create(options, &error);
    if (name) SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    ASSERT_NE(device, nullptr) << error;
  }

  // Reads the frame drawn so far.
  Image Frame() {
    Image frame;
    EXPECT_TRUE(device->ReadPixels(frame));
    return frame;
  }

  std::unique_ptr<RenderDevice> device;
};

TEST_P(RenderDeviceTest, OpensTheAskedRendererAtTheAskedSize) {
  EXPECT_EQ(device->Headless(), GetParam() == Renderer::HeadlessSoftware);
  if (GetParam() == Renderer::HeadlessSoftware) {
    EXPECT_EQ(device->RendererName(), "software");
  }
  EXPECT_EQ(device->Width(), kW);
  EXPECT_EQ(device->Height(), kH);
}

TEST_P(RenderDeviceTest, ClearedFrameReadsBackTheColour) {
  device->BeginFrame(Color(0.2f, 0.4f, 0.6f, 1));
  Image frame = Frame();
  ASSERT_EQ(frame.width, kW);
  ASSERT_EQ(frame.height, kH);
  const Rgba8 expected{51, 102, 153, 255};
  for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}, {kW / 2, kH / 2}}) {
    EXPECT_TRUE(PixelNear(frame.Pixel(x, y), expected)) << "at " << x << "," << y;
  }
}

// A 2 x 2 texture stretched over 40 x 40 pixels: each texel covers a 20 x 20 block.
TEST_P(RenderDeviceTest, TexturedQuadShowsItsTexelsWhereItIsDrawn) {
  Image picture(2, 2);
  picture.SetPixel(0, 0, kRed);
  picture.SetPixel(1, 0, kGreen);
  picture.SetPixel(0, 1, kBlue);
  picture.SetPixel(1, 1, kWhite);
  auto texture = device->CreateTexture(picture);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 2);

  device->BeginFrame(Color::black());
  device->DrawQuad(texture.get(), {Vector2{40, 30}, Vector2{80, 30}, Vector2{80, 70}, Vector2{40, 70}});
  Image frame = Frame();
  test::SaveForInspection(frame, "textured_quad");

  // Sampling is linear, so texel centres may take a little of their neighbours.
  struct Case {
    int x, y;
    Rgba8 expected;
    int tolerance;
  } cases[] = {
      {50, 40, kRed, 16},  {70, 40, kGreen, 16}, {50, 60, kBlue, 16},  {70, 60, kWhite, 16},  // texel centres
      {42, 32, kRed, 16},  {77, 67, kWhite, 16},                                            // inside the corners
      {38, 50, kBlack, 0}, {82, 50, kBlack, 0},  {60, 28, kBlack, 0},  {60, 72, kBlack, 0},   // outside each edge
      {200, 200, kBlack, 0},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(PixelNear(frame.Pixel(c.x, c.y), c.expected, c.tolerance)) << "at " << c.x << "," << c.y;
  }
}

TEST_P(RenderDeviceTest, QuadColourTintsAndTexelAlphaBlends) {
  Image picture(1, 1, Rgba8{255, 255, 255, 255});
  Image halfRed(1, 1, Rgba8{255, 0, 0, 128});
  auto white = device->CreateTexture(picture);
  auto red = device->CreateTexture(halfRed);
  ASSERT_TRUE(white && red);

  device->BeginFrame(Color(0, 0, 1, 1));
  device->DrawQuad(white.get(), {Vector2{0, 0}, Vector2{20, 0}, Vector2{20, 20}, Vector2{0, 20}}, {0, 0, 1, 1},
                   Color(1, 0.5f, 0.25f, 1));
  device->DrawQuad(red.get(), {Vector2{40, 0}, Vector2{60, 0}, Vector2{60, 20}, Vector2{40, 20}});
  Image frame = Frame();
  EXPECT_TRUE(PixelNear(frame.Pixel(10, 10), Rgba8{255, 128, 64, 255}, 2));
  EXPECT_TRUE(PixelNear(frame.Pixel(50, 10), Rgba8{128, 0, 127, 255}, 2));
}

// A card turned about its vertical axis: its near edge keeps its height, the far edge shrinks.
TEST_P(RenderDeviceTest, TrapezoidQuadCoversTheForeshortenedCard) {
  auto white = device->CreateTexture(Image(4, 4, kWhite));
  ASSERT_NE(white, nullptr);
  const float left = 100, right = 200, top = 20, bottom = 220, inset = 30;  // far edge: 50..190
  device->BeginFrame(Color::black());
  device->DrawQuad(white.get(), {Vector2{left, top}, Vector2{right, top + inset}, Vector2{right, bottom - inset},
                                 Vector2{left, bottom}});
  Image frame = Frame();
  test::SaveForInspection(frame, "trapezoid");

  // Whether a pixel centre lies inside the trapezoid.
  auto inside = [&](float x, float y) {
    if (x < left || x > right) return false;
    float t = (x - left) / (right - left);
    return y >= top + inset * t && y <= bottom - inset * t;
  };
  int covered = 0, wrong = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      bool lit = frame.Pixel(x, y).r > 127;
      covered += lit ? 1 : 0;
      // Pixels more than a pixel away from an edge must be classified right.
      float cx = x + 0.5f, cy = y + 0.5f;
      bool clearlyIn = inside(cx - 1.5f, cy) && inside(cx + 1.5f, cy) && inside(cx, cy - 1.5f) && inside(cx, cy + 1.5f);
      bool clearlyOut = !inside(cx - 1.5f, cy) && !inside(cx + 1.5f, cy) && !inside(cx, cy - 1.5f) &&
                        !inside(cx, cy + 1.5f) && !inside(cx, cy);
      if ((clearlyIn && !lit) || (clearlyOut && lit)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  const float area = (right - left) * ((bottom - top) + (bottom - top - 2 * inset)) / 2;  // 17000
  EXPECT_NEAR(covered, area, area * 0.03);
  // The far edge is really shorter: its top corner region is empty, the near one is not.
  EXPECT_TRUE(PixelNear(frame.Pixel(195, top + 5), kBlack));
  EXPECT_TRUE(PixelNear(frame.Pixel(103, top + 5), kWhite));
}

// A tall sprite on a 4:3 tablet: a 1200 x 900 pixel quad from a 2048 x 1024 picture, turned by
// 8 degrees. SDL's software rasteriser overflows its texel arithmetic on such a triangle (rows of
// garbage, or nothing at all in later SDL versions) unless the device splits it first.
TEST_P(RenderDeviceTest, LargeTurnedQuadFromALargeTextureShowsEachQuarterOfThePicture) {
  constexpr int kBigW = 1600, kBigH = 1200, kTexW = 2048, kTexH = 1024;
  ASSERT_NO_FATAL_FAILURE(Reopen(kBigW, kBigH));
  Image picture(kTexW, kTexH);
  const Rgba8 quarters[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};  // [row][column]
  for (int y = 0; y < kTexH; ++y) {
    for (int x = 0; x < kTexW; ++x) picture.SetPixel(x, y, quarters[y * 2 / kTexH][x * 2 / kTexW]);
  }
  auto texture = device->CreateTexture(picture);
  ASSERT_NE(texture, nullptr);

  const float angle = 8 * 3.14159265f / 180, c = std::cos(angle), s = std::sin(angle);
  const Vector2 centre{kBigW / 2.0f, kBigH / 2.0f};
  const float halfW = 600, halfH = 450;
  // Picture coordinates (-1..1 across, -1..1 down) to a screen pixel.
  auto place = [&](float u, float v) {
    float x = u * halfW, y = v * halfH;
    return Vector2{centre.x + x * c - y * s, centre.y + x * s + y * c};
  };
  device->BeginFrame(Color::black());
  device->DrawQuad(texture.get(), {place(-1, -1), place(1, -1), place(1, 1), place(-1, 1)});
  Image frame = Frame();
  test::SaveForInspection(frame, "large_turned_quad");

  // Every sample well inside a quarter (away from its borders) shows that quarter's colour.
  int wrong = 0, checked = 0;
  for (float v = -0.95f; v <= 0.95f; v += 0.05f) {
    for (float u = -0.95f; u <= 0.95f; u += 0.05f) {
      if (std::abs(u) < 0.04f || std::abs(v) < 0.04f) continue;
      Vector2 p = place(u, v);
      Rgba8 expected = quarters[v < 0 ? 0 : 1][u < 0 ? 0 : 1];
      ++checked;
      if (!PixelNear(frame.Pixel(static_cast<int>(p.x), static_cast<int>(p.y)), expected, 16)) ++wrong;
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(wrong, 0) << "of " << checked << " samples";
  // Outside the turned quad stays black.
  EXPECT_TRUE(PixelNear(frame.Pixel(100, 100), kBlack));
  EXPECT_TRUE(PixelNear(frame.Pixel(kBigW - 100, kBigH - 100), kBlack));
}

// The pieces of a nine-sliced panel meet at fractional pixels; no gap may open between them.
TEST_P(RenderDeviceTest, UprightQuadsMeetingAtAFractionalEdgeLeaveNoGap) {
  auto white = device->CreateTexture(Image(8, 8, kWhite));
  ASSERT_NE(white, nullptr);
  device->BeginFrame(Color::black());
  const float top = 10.4f, bottom = 60.6f;
  const float edges[] = {10.6f, 50.5f, 90.2f, 130.7f};
  for (int i = 0; i < 3; ++i) {
    device->DrawQuad(white.get(), {Vector2{edges[i], top}, Vector2{edges[i + 1], top}, Vector2{edges[i + 1], bottom},
                                   Vector2{edges[i], bottom}});
  }
  Image frame = Frame();
  int gaps = 0;
  for (int x = 12; x <= 128; ++x) gaps += frame.Pixel(x, 30).r < 128 ? 1 : 0;
  EXPECT_EQ(gaps, 0);
  EXPECT_TRUE(PixelNear(frame.Pixel(5, 30), kBlack));
  EXPECT_TRUE(PixelNear(frame.Pixel(135, 30), kBlack));
}

TEST_P(RenderDeviceTest, UntexturedGeometryUsesVertexColoursAndIndices) {
  const Vertex vertices[] = {
      {{10, 10}, Color(1, 0, 0, 1), {}},
      {{110, 10}, Color(1, 0, 0, 1), {}},
      {{110, 60}, Color(1, 0, 0, 1), {}},
      {{10, 60}, Color(1, 0, 0, 1), {}},
  };
  const int indices[] = {0, 1, 2, 0, 2, 3};
  const int outOfRange[] = {0, 1, 7};
  device->BeginFrame(Color::black());
  device->DrawGeometry(nullptr, vertices, 4, indices, 6);
  device->DrawGeometry(nullptr, vertices, 4, outOfRange, 3);  // rejected, draws nothing
  Image frame = Frame();
  EXPECT_TRUE(PixelNear(frame.Pixel(20, 50), kRed));
  EXPECT_TRUE(PixelNear(frame.Pixel(100, 20), kRed));
  EXPECT_TRUE(PixelNear(frame.Pixel(120, 30), kBlack));
}

TEST_P(RenderDeviceTest, ViewportOffsetsDrawingAndClipsIt) {
  device->BeginFrame(Color::black());
  device->SetViewport(Rect{100, 50, 60, 40});
  device->FillRect(Rect{0, 0, 10, 10}, Color(1, 0, 0, 1));
  device->FillRect(Rect{50, 30, 500, 500}, Color(0, 1, 0, 1));  // runs past the viewport's corner
  Image frame = Frame();  // the whole frame, although a viewport is set
  ASSERT_EQ(frame.width, kW);
  EXPECT_TRUE(PixelNear(frame.Pixel(105, 55), kRed));
  EXPECT_TRUE(PixelNear(frame.Pixel(5, 5), kBlack));
  EXPECT_TRUE(PixelNear(frame.Pixel(155, 85), kGreen));
  EXPECT_TRUE(PixelNear(frame.Pixel(165, 85), kBlack));
  EXPECT_TRUE(PixelNear(frame.Pixel(155, 95), kBlack));

  // The viewport survives the read-back.
  device->FillRect(Rect{20, 0, 5, 5}, Color(0, 0, 1, 1));
  EXPECT_TRUE(PixelNear(Frame().Pixel(122, 52), kBlue));
}

TEST_P(RenderDeviceTest, ClipRectIsRelativeToTheViewportAndEmptyClipHidesAll) {
  device->BeginFrame(Color::black());
  device->SetViewport(Rect{100, 100, 100, 100});
  device->SetClipRect(Rect{10, 10, 20, 20});
  device->FillRect(Rect{0, 0, 100, 100}, Color(1, 0, 0, 1));
  device->SetClipRect(Rect{0, 0, 0, 0});
  device->FillRect(Rect{50, 50, 40, 40}, Color(0, 1, 0, 1));
  device->ResetClipRect();
  device->ResetViewport();
  device->FillRect(Rect{0, 0, 5, 5}, Color(0, 0, 1, 1));
  Image frame = Frame();
  EXPECT_TRUE(PixelNear(frame.Pixel(115, 115), kRed));
  EXPECT_TRUE(PixelNear(frame.Pixel(105, 105), kBlack));
  EXPECT_TRUE(PixelNear(frame.Pixel(135, 135), kBlack));
  EXPECT_TRUE(PixelNear(frame.Pixel(170, 170), kBlack));  // under the empty clip
  EXPECT_TRUE(PixelNear(frame.Pixel(2, 2), kBlue));
}

TEST_P(RenderDeviceTest, RenderTargetIsDrawnIntoReadBackAndDrawnAsATexture) {
  auto target = device->CreateRenderTarget(64, 32);
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->IsRenderTarget());

  Image fresh;
  ASSERT_TRUE(device->ReadPixels(*target, fresh));
  EXPECT_TRUE(PixelNear(fresh.Pixel(10, 10), Rgba8{0, 0, 0, 0}));  // created transparent

  device->BeginFrame(Color::black());
  ASSERT_TRUE(device->SetRenderTarget(target.get()));
  EXPECT_EQ(device->RenderTarget(), target.get());
  device->Clear(Color(0, 1, 0, 1));
  device->FillRect(Rect{8, 8, 16, 16}, Color(1, 0, 0, 1));
  Image whileCurrent;
  ASSERT_TRUE(device->ReadPixels(whileCurrent));  // the current target, not the window
  EXPECT_EQ(whileCurrent.width, 64);
  ASSERT_TRUE(device->SetRenderTarget(nullptr));

  device->DrawQuad(target.get(), {Vector2{100, 100}, Vector2{164, 100}, Vector2{164, 132}, Vector2{100, 132}});

  Image board;
  ASSERT_TRUE(device->ReadPixels(*target, board));
  ASSERT_EQ(board.width, 64);
  ASSERT_EQ(board.height, 32);
  EXPECT_TRUE(PixelNear(board.Pixel(16, 16), kRed));
  EXPECT_TRUE(PixelNear(board.Pixel(40, 16), kGreen));
  EXPECT_EQ(board.rgba, whileCurrent.rgba);
  EXPECT_EQ(device->RenderTarget(), nullptr);  // reading a target leaves the window current

  Image frame = Frame();
  EXPECT_EQ(frame.width, kW);
  EXPECT_TRUE(PixelNear(frame.Pixel(116, 116), kRed));
  EXPECT_TRUE(PixelNear(frame.Pixel(140, 116), kGreen));
  EXPECT_TRUE(PixelNear(frame.Pixel(90, 116), kBlack));
}

// A screen-sized target shown over the whole screen (a camera's picture under the UI) must come
// back pixel for pixel: one pixel off or a resampled row shows as a doubled line on the board.
TEST_P(RenderDeviceTest, AScreenSizedTargetDrawnOverTheScreenIsAPixelExactCopy) {
  constexpr int kBigW = 1560, kBigH = 720;
  ASSERT_NO_FATAL_FAILURE(Reopen(kBigW, kBigH));
  Image picture(kBigW, kBigH);
  for (int y = 0; y < kBigH; ++y)
    for (int x = 0; x < kBigW; ++x)
      picture.SetPixel(x, y, Rgba8{static_cast<uint8_t>(x % 3 * 120), static_cast<uint8_t>(y % 2 * 200),
                                   static_cast<uint8_t>((x / 7 + y / 5) % 2 * 255), 255});
  auto texture = device->CreateTexture(picture);
  auto target = device->CreateRenderTarget(kBigW, kBigH);
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(target, nullptr);
  const std::array<Vector2, 4> whole{Vector2{0, 0}, Vector2{kBigW, 0}, Vector2{kBigW, kBigH}, Vector2{0, kBigH}};
  device->BeginFrame(Color::black());
  ASSERT_TRUE(device->SetRenderTarget(target.get()));
  device->DrawQuad(texture.get(), whole);
  ASSERT_TRUE(device->SetRenderTarget(nullptr));
  device->DrawQuad(target.get(), whole);

  Image inTarget, onScreen;
  ASSERT_TRUE(device->ReadPixels(*target, inTarget));
  ASSERT_TRUE(device->ReadPixels(onScreen));
  int targetWrong = 0, screenWrong = 0;
  for (int y = 0; y < kBigH; ++y) {
    for (int x = 0; x < kBigW; ++x) {
      if (!PixelNear(inTarget.Pixel(x, y), picture.Pixel(x, y), 2)) ++targetWrong;
      if (!PixelNear(onScreen.Pixel(x, y), picture.Pixel(x, y), 2)) ++screenWrong;
    }
  }
  EXPECT_EQ(targetWrong, 0) << "pixels of the target that are not the picture's";
  EXPECT_EQ(screenWrong, 0) << "pixels of the screen that are not the target's";
}

// Whatever a frame's first drawing is, the frame's clear colour stays wherever it does not
// replace every pixel (the software device skips the clear under a fill of the whole window).
TEST_P(RenderDeviceTest, TheClearShowsWhereTheFirstDrawingLeavesIt) {
  const Color clear(0.2f, 0.4f, 0.6f, 1);
  const Rgba8 cleared{51, 102, 153, 255}, red{255, 0, 0, 255}, redOver{132, 61, 92, 255};
  const Rect whole{0, 0, kW, kH};
  auto blue = device->CreateTexture(Image(6, 4, kBlue));
  ASSERT_NE(blue, nullptr);
  const std::array<Vector2, 4> past{Vector2{-10, -6}, Vector2{kW + 9, -6}, Vector2{kW + 9, kH + 7}, Vector2{-10, kH + 7}};
  const Rgba8 blueOverRed{102, 0, 153, 255};
  struct Case {
    const char* name;
    std::function<void(RenderDevice&)> draw;
    Rgba8 atCorner, atCentre;  // at (1, 1) and at (kW / 2, kH / 2)
  } cases[] = {
      {"the whole window filled", [&](RenderDevice& d) { d.FillRect(whole, Color(1, 0, 0, 1), BlendMode::None); }, red,
       red},
      {"a translucent fill over it",
       [&](RenderDevice& d) { d.FillRect(whole, Color(1, 0, 0, 0.4f), BlendMode::Alpha); }, redOver, redOver},
      {"a fill short of the corner",
       [&](RenderDevice& d) { d.FillRect(Rect{2, 2, kW, kH}, Color(1, 0, 0, 1), BlendMode::None); }, cleared, red},
      {"a fill cut by a viewport",
       [&](RenderDevice& d) {
         d.SetViewport(Rect{0, 0, kW / 4, kH / 4});
         d.FillRect(whole, Color(1, 0, 0, 1), BlendMode::None);
       },
       red, cleared},
      {"a fill cut by a clip rectangle",
       [&](RenderDevice& d) {
         d.SetClipRect(Rect{kW / 4, kH / 4, kW / 2, kH / 2});
         d.FillRect(whole, Color(1, 0, 0, 1), BlendMode::None);
       },
       cleared, red},
      {"a fill into a target first",
       [&](RenderDevice& d) {
         auto target = d.CreateRenderTarget(8, 8);
         ASSERT_TRUE(d.SetRenderTarget(target.get()));
         d.FillRect(Rect{0, 0, 8, 8}, Color(1, 0, 0, 1), BlendMode::None);
         ASSERT_TRUE(d.SetRenderTarget(nullptr));
       },
       cleared, cleared},
      {"nothing drawn", [](RenderDevice&) {}, cleared, cleared},
      {"a fill under an opaque picture over everything",
       [&](RenderDevice& d) {
         d.FillRect(whole, Color(1, 0, 0, 1), BlendMode::None);
         d.DrawQuad(blue.get(), past);
       },
       kBlue, kBlue},
      {"a fill under a translucent picture over everything",
       [&](RenderDevice& d) {
         d.FillRect(whole, Color(1, 0, 0, 1), BlendMode::None);
         d.DrawQuad(blue.get(), past, {0, 0, 1, 1}, Color(1, 1, 1, 0.6f));
       },
       blueOverRed, blueOverRed},
      {"an opaque picture short of the corner",
       [&](RenderDevice& d) {
         d.DrawQuad(blue.get(), {Vector2{3, 3}, Vector2{kW + 9, 3}, Vector2{kW + 9, kH + 7}, Vector2{3, kH + 7}});
       },
       cleared, kBlue},
      {"an opaque picture over everything but clipped",
       [&](RenderDevice& d) {
         d.SetClipRect(Rect{kW / 4, kH / 4, kW / 2, kH / 2});
         d.DrawQuad(blue.get(), past);
       },
       cleared, kBlue},
  };
  // Each case over a few frames: the software device draws a sprite that stays as it is from a
  // kept copy from its second frame on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int frame = 0; frame < 3; ++frame) {
      // Another colour left on the window between frames, where a clear wrongly skipped shows.
      device->FillRect(whole, Color(0, 1, 0, 1), BlendMode::None);
      device->BeginFrame(clear);
      c.draw(*device);
      device->ResetViewport();
      device->ResetClipRect();
      Image frameRead = Frame();
      EXPECT_TRUE(PixelNear(frameRead.Pixel(1, 1), c.atCorner, 2)) << "frame " << frame;
      EXPECT_TRUE(PixelNear(frameRead.Pixel(kW / 2, kH / 2), c.atCentre, 2)) << "frame " << frame;
      device->EndFrame();
    }
  }
}

TEST_P(RenderDeviceTest, OnlyRenderTargetsOfThisDeviceCanBeTargets) {
  auto plain = device->CreateTexture(Image(4, 4, kWhite));
  ASSERT_NE(plain, nullptr);
  LogCapture log;
  EXPECT_FALSE(device->SetRenderTarget(plain.get()));
  EXPECT_EQ(device->RenderTarget(), nullptr);
  Image out;
  EXPECT_FALSE(device->ReadPixels(*plain, out));
  EXPECT_TRUE(log.Contains("not a render target"));
}

TEST_P(RenderDeviceTest, TextureUpdateReplacesPixelsAndMayResize) {
  auto texture = device->CreateTexture(Image(2, 2, kRed));
  ASSERT_NE(texture, nullptr);
  const std::array<Vector2, 4> corners{Vector2{0, 0}, Vector2{40, 0}, Vector2{40, 40}, Vector2{0, 40}};

  ASSERT_TRUE(texture->Update(Image(2, 2, kGreen)));
  device->BeginFrame(Color::black());
  device->DrawQuad(texture.get(), corners);
  EXPECT_TRUE(PixelNear(Frame().Pixel(20, 20), kGreen));

  Image wider(4, 1, kBlue);
  wider.SetPixel(3, 0, kWhite);
  ASSERT_TRUE(texture->Update(wider));
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(texture->height(), 1);
  device->BeginFrame(Color::black());
  device->DrawQuad(texture.get(), corners);
  Image frame = Frame();
  EXPECT_TRUE(PixelNear(frame.Pixel(5, 20), kBlue));
  EXPECT_TRUE(PixelNear(frame.Pixel(35, 20), kWhite));

  EXPECT_FALSE(texture->Update(Image()));
  EXPECT_EQ(texture->width(), 4);
}

TEST_P(RenderDeviceTest, BlendModeNoneReplacesAlpha) {
  auto target = device->CreateRenderTarget(8, 8);
  auto half = device->CreateTexture(Image(1, 1, Rgba8{255, 0, 0, 100}));
  ASSERT_TRUE(target && half);
  half->SetBlendMode(BlendMode::None);
  ASSERT_TRUE(device->SetRenderTarget(target.get()));
  device->Clear(Color(0, 0, 1, 1));
  device->DrawQuad(half.get(), {Vector2{0, 0}, Vector2{8, 0}, Vector2{8, 8}, Vector2{0, 8}});
  Image out;
  ASSERT_TRUE(device->ReadPixels(out));
  EXPECT_TRUE(PixelNear(out.Pixel(4, 4), Rgba8{255, 0, 0, 100}, 1));
}

TEST_P(RenderDeviceTest, TextureOutlivingItsDeviceIsInert) {
  auto texture = device->CreateTexture(Image(2, 2, kRed));
  ASSERT_NE(texture, nullptr);
  device.reset();
  EXPECT_FALSE(texture->Update(Image(2, 2, kGreen)));
  texture.reset();  // must not touch the destroyed renderer
}

TEST_P(RenderDeviceTest, EmptyPicturesAndSizesMakeNoTexture) {
  LogCapture log;
  EXPECT_EQ(device->CreateTexture(Image()), nullptr);
  EXPECT_EQ(device->CreateRenderTarget(0, 10), nullptr);
  EXPECT_EQ(device->CreateRenderTarget(10, -1), nullptr);
  EXPECT_GE(log.Lines().size(), 3u);
}

TEST_P(RenderDeviceTest, EndFrameWithATargetSetReturnsDrawingToTheWindow) {
  auto target = device->CreateRenderTarget(8, 8);
  ASSERT_NE(target, nullptr);
  device->BeginFrame(Color::black());
  device->SetRenderTarget(target.get());
  LogCapture log;
  device->EndFrame();
  EXPECT_EQ(device->RenderTarget(), nullptr);
  EXPECT_EQ(log.Count("render target still set"), 1);
}

TEST_P(RenderDeviceTest, ScreenshotWritesTheFrameAsPng) {
  // One folder per process and variant: ctest runs the variants at the same time.
  auto dir = std::filesystem::temp_directory_path() /
             ("engine_render_screenshot_test-" + std::to_string(::getpid()) + "-" + std::to_string(static_cast<int>(GetParam())));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "shot.png").string();
  device->BeginFrame(Color(1, 0, 0, 1));
  device->FillRect(Rect{10, 10, 10, 10}, Color(0, 0, 1, 1));
  ASSERT_TRUE(SaveScreenshot(*device, path));
  Image shot;
  std::string error;
  ASSERT_TRUE(DecodePng(path, shot, &error)) << error;
  EXPECT_EQ(shot.width, kW);
  EXPECT_EQ(shot.height, kH);
  EXPECT_TRUE(PixelNear(shot.Pixel(0, 0), kRed));
  EXPECT_TRUE(PixelNear(shot.Pixel(15, 15), kBlue));

  // A missing folder is made; one where a file stands cannot be.
  EXPECT_TRUE(SaveScreenshot(*device, (dir / "missing" / "shot.png").string(), &error)) << error;
  EXPECT_FALSE(SaveScreenshot(*device, (std::filesystem::path(path) / "shot.png").string(), &error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(dir);
}

// Events reach the engine through SDL's queue: pushed events stand in for the user.
TEST_P(RenderDeviceTest, PollEventsTranslatesQueuedEventsAndAppends) {
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.touchId = 7;
  finger.tfinger.fingerId = 123456789012345;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.25f;
  ASSERT_EQ(SDL_PushEvent(&finger), 1);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  ASSERT_EQ(SDL_PushEvent(&key), 1);

  std::vector<DeviceEvent> events(1);  // what the caller already holds stays
  device->PollEvents(events);
  ASSERT_GE(events.size(), 3u);
  auto touch = std::find_if(events.begin() + 1, events.end(),
                            [](const DeviceEvent& e) { return e.type == DeviceEvent::PointerDown; });
  ASSERT_NE(touch, events.end());
  EXPECT_EQ(touch->pointerId, 0);
  EXPECT_FALSE(touch->isMouse);
  EXPECT_FLOAT_EQ(touch->position.x, kW * 0.5f);
  EXPECT_FLOAT_EQ(touch->position.y, kH * 0.25f);
  EXPECT_TRUE(std::any_of(events.begin() + 1, events.end(),
                          [](const DeviceEvent& e) { return e.type == DeviceEvent::BackDown; }));
}

TEST_P(RenderDeviceTest, ResizingTheWindowUpdatesTheDrawableSize) {
  std::vector<DeviceEvent> events;
  device->PollEvents(events);  // drain the window's start-up events
  events.clear();
  SDL_Window* window = nullptr;  // the device's window is the only one alive; ids grow per test
  for (Uint32 id = 1; id < 1000 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, 400, 300);
  device->PollEvents(events);
  auto resized = std::find_if(events.begin(), events.end(),
                              [](const DeviceEvent& e) { return e.type == DeviceEvent::Resized; });
  ASSERT_NE(resized, events.end());
  EXPECT_EQ(resized->width, 400);
  EXPECT_EQ(resized->height, 300);
  EXPECT_EQ(device->Width(), 400);
  EXPECT_EQ(device->Height(), 300);
  device->BeginFrame(Color::white());
  Image frame = Frame();
  EXPECT_EQ(frame.width, 400);
  EXPECT_EQ(frame.height, 300);
}

TEST(RenderDeviceHeadless, PicksTheOffscreenDriverWithoutBeingTold) {
  test::UseHeadlessSdlDrivers();
  unsetenv("SDL_VIDEODRIVER");
  LogCapture log;
  DeviceOptions options;
  options.headless = true;
  options.width = 64;
  options.height = 32;
  auto device = RenderDevice::Create(options);
  test::UseHeadlessSdlDrivers();
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(log.Contains("video driver offscreen"));
  EXPECT_EQ(device->Width(), 64);
}

// The software device takes shortcuts through SDL's copies: a sprite that keeps its size is
// scaled (and tinted) once and that copy blended from then on, and an opaque picture drawn
// without transparency is copied instead of blended. The picture must stay SDL's blended one,
// and a sprite must look the same however often it was drawn before (a replayed session draws
// its frames at other moments than the recorded one).
class SoftwareSpriteCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    device = test::OpenHeadlessDevice(kW, kH, &error);
    ASSERT_NE(device, nullptr) << error;
  }

  // A picture whose every texel differs from its neighbours, half of it partly transparent.
  static Image Picture(int w, int h, int seed) {
    Image picture(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        picture.SetPixel(x, y, Rgba8{static_cast<uint8_t>((x * 37 + seed) % 256), static_cast<uint8_t>((y * 53 + seed) % 256),
                                     static_cast<uint8_t>((x * y * 11 + seed) % 256),
                                     static_cast<uint8_t>(x < w / 2 ? 255 : (x * 29 + y * 7) % 256)});
      }
    }
    return picture;
  }

  struct Scene {
    std::array<Vector2, 4> corners;
    Rect uv{0, 0, 1, 1};
    Color color = Color::white();
    bool viewport = false;  // drawn in a viewport at (30, 20)
    bool clip = false;      // cut by a clip rectangle through the sprite
    bool intoTarget = false;
  };

  // One frame of the sprite over a background that blending shows through; the screen's or the
  // target's pixels.
  Image Draw(const Texture& texture, const Scene& scene, Texture* target) {
    device->BeginFrame(Color(0.1f, 0.5f, 0.3f, 1));
    if (scene.intoTarget) {
      EXPECT_TRUE(device->SetRenderTarget(target));
      device->Clear(Color(0.7f, 0.2f, 0.4f, 0.6f));
    }
    if (scene.viewport) device->SetViewport(Rect{30, 20, 200, 180});
    if (scene.clip) device->SetClipRect(Rect{60, 40, 50, 30});
    device->DrawQuad(&texture, scene.corners, scene.uv, scene.color);
    Image out;
    EXPECT_TRUE(device->ReadPixels(out));
    if (scene.intoTarget) {
      EXPECT_TRUE(device->SetRenderTarget(nullptr));
    }
    device->EndFrame();
    return out;
  }

  static int Differing(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int differing = 0;
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        if (!(a.Pixel(x, y) == b.Pixel(x, y))) ++differing;
      }
    }
    return differing;
  }

  std::unique_ptr<RenderDevice> device;
};

TEST_F(SoftwareSpriteCopyTest, ASpriteKeepingItsSizeLooksAsWhenFirstDrawn) {
  auto quad = [](float x0, float y0, float x1, float y1) {
    return std::array<Vector2, 4>{Vector2{x0, y0}, Vector2{x1, y0}, Vector2{x1, y1}, Vector2{x0, y1}};
  };
  struct Case {
    const char* name;
    Scene scene;
    BlendMode blend = BlendMode::Alpha;
    bool opaque = false;  // every texel of alpha 255
  } cases[] = {
      {"enlarged", {quad(40, 30, 143, 101)}},
      {"shrunk, tinted, half transparent", {quad(10, 10, 27, 23), {0, 0, 1, 1}, Color(0.8f, 0.5f, 0.3f, 0.5f)}},
      {"tinted at its own size", {quad(60, 50, 84, 66), {0, 0, 1, 1}, Color(0.3f, 1, 0.6f, 0.8f)}},
      {"a piece of the picture", {quad(50, 60, 170, 200), {0.25f, 0.125f, 0.5f, 0.625f}}},
      {"fractional corners", {quad(20.4f, 30.6f, 97.5f, 111.49f)}},
      {"additive", {quad(40, 30, 143, 101), {0, 0, 1, 1}, Color(1, 1, 1, 0.75f)}, BlendMode::Additive},
      {"multiply", {quad(40, 30, 143, 101)}, BlendMode::Multiply},
      {"replacing", {quad(40, 30, 143, 101), {0, 0, 1, 1}, Color(0.5f, 1, 1, 0.5f)}, BlendMode::None},
      {"past the top-left corner", {quad(-30, -20, 90, 70)}},
      {"past the bottom-right corner", {quad(250, 200, 400, 300)}},
      {"in a viewport", {quad(10, 10, 130, 100), {0, 0, 1, 1}, Color::white(), true}},
      {"cut by a clip rectangle", {quad(40, 30, 143, 101), {0, 0, 1, 1}, Color::white(), false, true}},
      {"mirrored", {quad(40, 30, 143, 101), {1, 0, -1, 1}}},
      {"into a render target", {quad(5, 5, 70, 50), {0, 0, 1, 1}, Color(1, 1, 1, 0.6f), false, false, true}},
      {"opaque", {quad(40, 30, 143, 101)}, BlendMode::Alpha, true},
      {"opaque at its own size", {quad(60, 50, 84, 66)}, BlendMode::Alpha, true},
      {"opaque, tinted", {quad(40, 30, 143, 101), {0, 0, 1, 1}, Color(0.5f, 0.8f, 1, 1)}, BlendMode::Alpha, true},
      {"opaque, translucent", {quad(40, 30, 143, 101), {0, 0, 1, 1}, Color(1, 1, 1, 0.5f)}, BlendMode::Alpha, true},
      {"opaque, past the top-left corner", {quad(-30, -20, 90, 70)}, BlendMode::Alpha, true},
      {"opaque, into a render target",
       {quad(5, 5, 70, 50), {0, 0, 1, 1}, Color::white(), false, false, true},
       BlendMode::Alpha,
       true},
  };
  auto target = device->CreateRenderTarget(96, 64);
  ASSERT_NE(target, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image picture = Picture(24, 16, 5);
    if (c.opaque) {
      for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    }
    auto texture = device->CreateTexture(picture);
    ASSERT_NE(texture, nullptr);
    texture->SetBlendMode(c.blend);
    const Image first = Draw(*texture, c.scene, target.get());
    for (int frame = 2; frame <= 4; ++frame) {
      EXPECT_EQ(Differing(Draw(*texture, c.scene, target.get()), first), 0) << "frame " << frame;
    }
  }
}

// What is drawn from the kept copy follows the texture: new pixels, another blend mode, a tint.
TEST_F(SoftwareSpriteCopyTest, AKeptSpriteShowsItsTexturesChanges) {
  const Scene scene{{Vector2{40, 30}, Vector2{143, 30}, Vector2{143, 101}, Vector2{40, 101}}};
  auto texture = device->CreateTexture(Picture(24, 16, 5));
  ASSERT_NE(texture, nullptr);
  for (int frame = 0; frame < 3; ++frame) Draw(*texture, scene, nullptr);

  // Each change against the same change drawn by a texture seen for the first time; the kept
  // texture is drawn twice in a row after each change, as a sprite standing still is.
  auto fresh = [&](int seed, BlendMode blend, Color color) {
    auto other = device->CreateTexture(Picture(24, 16, seed));
    other->SetBlendMode(blend);
    Scene tinted = scene;
    tinted.color = color;
    return Draw(*other, tinted, nullptr);
  };
  auto again = [&](const Scene& drawn) {
    Draw(*texture, drawn, nullptr);
    return Draw(*texture, drawn, nullptr);
  };
  ASSERT_TRUE(texture->Update(Picture(24, 16, 90)));
  Image drawn = again(scene);
  EXPECT_EQ(Differing(drawn, fresh(90, BlendMode::Alpha, Color::white())), 0) << "new pixels";
  Scene tinted = scene;
  tinted.color = Color(0.2f, 0.9f, 0.6f, 0.4f);
  drawn = again(tinted);
  EXPECT_EQ(Differing(drawn, fresh(90, BlendMode::Alpha, tinted.color)), 0) << "another tint";
  texture->SetBlendMode(BlendMode::Additive);
  drawn = again(tinted);
  EXPECT_EQ(Differing(drawn, fresh(90, BlendMode::Additive, tinted.color)), 0) << "another blend mode";
}

// An opaque picture is copied only while nothing would show through it: not through its own
// transparent pixels (also ones a later upload brings), a translucent draw, or another blend.
// The opacity test reads the picture in blocks: a single transparent pixel in the last block, in
// the bytes after the last whole block, or past the first check must still be seen.
TEST_F(SoftwareSpriteCopyTest, ALastTransparentPixelIsSeenWhateverThePicturesSize) {
  const Rgba8 background{26, 128, 77, 255};  // what Draw clears to
  const Rgba8 texel{200, 40, 90, 255};
  struct Case {
    const char* name;
    int size;  // a square picture; its last pixel is transparent
  } cases[] = {{"3x3: the last pixel after the whole blocks", 3},
               {"4x4: the last pixel in the last block", 4},
               {"40x40: the last pixel past the first check", 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image picture(c.size, c.size, texel);
    picture.SetPixel(c.size - 1, c.size - 1, Rgba8{0, 0, 0, 0});
    auto texture = device->CreateTexture(picture);
    ASSERT_NE(texture, nullptr);
    const float at = 10, end = 10.0f + static_cast<float>(c.size);
    const Scene own{{Vector2{at, at}, Vector2{end, at}, Vector2{end, end}, Vector2{at, end}}, {0, 0, 1, 1},
                    Color::white()};
    const Image drawn = Draw(*texture, own, nullptr);
    EXPECT_TRUE(PixelNear(drawn.Pixel(10 + c.size - 1, 10 + c.size - 1), background, 2)) << "the transparent pixel";
    EXPECT_TRUE(PixelNear(drawn.Pixel(10, 10), texel, 2)) << "an opaque one";
  }
}

TEST_F(SoftwareSpriteCopyTest, OnlyWhatHidesTheBackgroundIsCopied) {
  const Rgba8 background{26, 128, 77, 255};  // what Draw clears to
  const Rgba8 texel{200, 40, 90, 255};
  Image opaque(4, 4, texel);
  Image holed = opaque;
  holed.SetPixel(2, 1, Rgba8{0, 0, 0, 0});
  auto blendOf = [&](float alpha) {
    auto mix = [&](uint8_t s, uint8_t d) { return static_cast<uint8_t>(std::lround(s * alpha + d * (1 - alpha))); };
    return Rgba8{mix(texel.r, background.r), mix(texel.g, background.g), mix(texel.b, background.b), 255};
  };
  struct Case {
    const char* name;
    Image picture;
    Image later;  // uploaded after the first frame when not empty
    BlendMode blend;
    Color color;
    Rgba8 atHole, elsewhere;  // at texel (2, 1) and at texel (0, 0)
  } cases[] = {
      {"opaque", opaque, {}, BlendMode::Alpha, Color::white(), texel, texel},
      {"tinted", opaque, {}, BlendMode::Alpha, Color(1, 0.5f, 0.5f, 1), Rgba8{200, 20, 45, 255},
       Rgba8{200, 20, 45, 255}},
      {"translucent", opaque, {}, BlendMode::Alpha, Color(1, 1, 1, 0.5f), blendOf(0.5f), blendOf(0.5f)},
      {"a transparent pixel", holed, {}, BlendMode::Alpha, Color::white(), background, texel},
      {"a transparent pixel uploaded later", opaque, holed, BlendMode::Alpha, Color::white(), background, texel},
      {"additive", opaque, {}, BlendMode::Additive, Color::white(), Rgba8{226, 168, 167, 255},
       Rgba8{226, 168, 167, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto texture = device->CreateTexture(c.picture);
    ASSERT_NE(texture, nullptr);
    texture->SetBlendMode(c.blend);
    // Drawn at its own size, so each texel is one pixel; and over a turned quad's triangles.
    const Scene upright{{Vector2{10, 10}, Vector2{14, 10}, Vector2{14, 14}, Vector2{10, 14}}, {0, 0, 1, 1}, c.color};
    for (int frame = 0; frame < 3; ++frame) {
      if (frame == 1 && !c.later.Empty()) {
        ASSERT_TRUE(texture->Update(c.later));
      }
      const Image drawn = Draw(*texture, upright, nullptr);
      if (frame == 0 && !c.later.Empty()) continue;
      EXPECT_TRUE(PixelNear(drawn.Pixel(12, 11), c.atHole, 2)) << "frame " << frame;
      EXPECT_TRUE(PixelNear(drawn.Pixel(10, 10), c.elsewhere, 2)) << "frame " << frame;
      EXPECT_TRUE(PixelNear(drawn.Pixel(20, 20), background, 0)) << "frame " << frame;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Renderers, RenderDeviceTest,
                         ::testing::Values(Renderer::HeadlessSoftware, Renderer::Accelerated), RendererLabel);

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The default window keeps its shape and shrinks to the screen it opens on, never grows.
TEST(FitWindowTest, ShrinksToTheScreenKeepingTheShape) {
  struct Case {
    int w, h, screenW, screenH, wantW, wantH;
  };
  const Case cases[] = {
      {1560, 720, 1920, 1080, 1560, 720},   // fits
      {1560, 720, 1280, 800, 1280, 590},    // width decides
      {1560, 720, 1560, 720, 1560, 720},    // exactly
      {1560, 720, 2400, 600, 1300, 600},    // height decides
      {1560, 720, 1366, 768, 1366, 630},
      {1560, 720, 0, 0, 1560, 720},         // screen unknown
  };
  for (const Case& c : cases) {
    WindowSize got = FitWindow(c.w, c.h, c.screenW, c.screenH);
    EXPECT_EQ(got.width, c.wantW) << c.screenW << "x" << c.screenH;
    EXPECT_EQ(got.height, c.wantH) << c.screenW << "x" << c.screenH;
    EXPECT_LE(got.width, c.screenW > 0 ? c.screenW : got.width);
    EXPECT_LE(got.height, c.screenH > 0 ? c.screenH : got.height);
  }
}

}  // namespace
}  // namespace engine
