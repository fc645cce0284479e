/*
 * Renders the UI into an offscreen window and checks single pixels or rows of the captured frame.
 * The fixture puts a red background over the whole canvas, and each test adds graphics on top,
 * calls Frame to draw and capture, then probes points chosen inside and outside the shapes. Red at
 * a probe means that nothing covers the background there. At flips y to count from the bottom like
 * canvas units, while InkRows keeps the image's own rows, counted from the top.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/screen.h"
#include "engine/render/render_device.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_system.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/render/test_support.h"
#include "tests/support/engine_harness.h"

namespace engine::ui {
namespace {

constexpr int kW = 320, kH = 240;
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kGreen{0, 1, 0, 1};

// A headless window of 320 x 240 with the UI drawing into it; screen pixels
// (origin bottom-left) are canvas units.
class UIPixelTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    // Has to be set before the device is created, since SDL picks its video driver when video
    // starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    DeviceOptions options;
    options.headless = true;
    options.width = kW;
    options.height = kH;
    std::string error;
    auto device = RenderDevice::Create(options, &error);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a null
    // render system.
    ASSERT_NE(device, nullptr) << error;
    render = RenderSystem::Install(engine(), std::move(device));
    UI::Install(engine());
    canvas = MakeCanvas();
    // Made first, so images added to the canvas later draw over it.
    MakeImage(canvas->transform(), {0, 0, 0, 0}, kRed, true);  // the background
  }
  void TearDown() override { Screen::Reset(); }

  Canvas* MakeCanvas() {
    GameObject* o = GameObject::CreateWith<RectTransform>("Canvas");
    return o->AddComponent<Canvas>();
  }
  /// An image at x, y, w, h (screen pixels from the bottom-left), or stretched over its parent.
  Image* MakeImage(Transform* parent, Rect r, Color color, bool stretch = false) {
    GameObject* o = GameObject::CreateWith<RectTransform>("image", parent);
    auto* rt = static_cast<RectTransform*>(o->transform());
    rt->SetAnchorMin({0, 0});
    // Stretched anchors span the parent, and the rect's width and height are then added to that
    // span. The zero rect of the background therefore fills the parent exactly.
    rt->SetAnchorMax(stretch ? Vector2{1, 1} : Vector2{0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({r.width, r.height});
    rt->SetAnchoredPosition({r.x, r.y});
    auto* image = o->AddComponent<Image>();
    image->color = color;
    return image;
  }
  engine::Image Frame() {
    // Layout and drawing happen in a frame step, so changes made since the last one reach the
    // capture only through this call.
    StepFrames(1);
    engine::Image frame;
    // EXPECT and not ASSERT, because a fatal assertion can only return from a void function.
    EXPECT_TRUE(render->Capture(frame));
    test::SaveForInspection(frame, std::string("ui_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    return frame;
  }
  /// The pixel at screen (x, y), origin bottom-left.
  static Rgba8 At(const engine::Image& f, int x, int y) { return f.Pixel(x, kH - 1 - y); }
  // Allows a difference of up to 7 per channel for rounding and leaves alpha out.
  static bool Near(Rgba8 p, Color c) {
    Rgba8 e = Rgba8::From(c);
    return std::abs(p.r - e.r) < 8 && std::abs(p.g - e.g) < 8 && std::abs(p.b - e.b) < 8;
  }

  RenderSystem* render = nullptr;
  Canvas* canvas = nullptr;
};

TEST_F(UIPixelTest, AFullScreenCanvasDrawsItsImageAndText) {
  MakeImage(canvas->transform(), {40, 40, 100, 60}, kBlue);
  GameObject* label = GameObject::CreateWith<RectTransform>("label", canvas->transform());
  auto* rt = static_cast<RectTransform*>(label->transform());
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0, 0});
  rt->SetSizeDelta({120, 100});
  rt->SetAnchoredPosition({180, 100});
  auto* text = label->AddComponent<Text>();
  text->SetText("Hi");
  text->fontSize = 64;
  text->alignment = TextAnchor::MiddleCenter;
  text->color = Color::white();

  engine::Image f = Frame();
  EXPECT_TRUE(Near(At(f, 5, 5), kRed)) << "background";
  EXPECT_TRUE(Near(At(f, 90, 70), kBlue)) << "inside the image";
  EXPECT_TRUE(Near(At(f, 30, 70), kRed)) << "left of the image";
  // The red background and the blue image have no green, so a green value of 200 or more marks a
  // glyph pixel. The text's rect covers x 180 to 300 and y 100 to 200, and ink outside it is
  // counted apart.
  int white = 0, whiteOutside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      Rgba8 p = At(f, x, y);
      if (p.g < 200) continue;
      bool inside = x >= 180 && x < 300 && y >= 100 && y < 200;
      (inside ? white : whiteOutside)++;
    }
  EXPECT_GT(white, 200) << "the glyphs show inside the text's rect";
  EXPECT_EQ(whiteOutside, 0);
  // Centred: the ink's middle column is near the rect's middle (x 240).
  long sum = 0, n = 0;
  for (int y = 100; y < 200; ++y)
    for (int x = 180; x < 300; ++x)
      if (At(f, x, y).g >= 200) sum += x, ++n;
  ASSERT_GT(n, 0);
  EXPECT_NEAR(static_cast<double>(sum) / n, 240, 8);
}

TEST_F(UIPixelTest, MasksClipGroupsFadeAndFillsCut) {
  GameObject* strip = GameObject::CreateWith<RectTransform>("strip", canvas->transform());
  auto* rt = static_cast<RectTransform*>(strip->transform());
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0, 0});
  rt->SetSizeDelta({100, 40});
  rt->SetAnchoredPosition({200, 0});
  strip->AddComponent<RectMask2D>();
  // The mask shows screen x 200 to 300. The child covers the probe at x 100 too, so red there
  // proves that it was clipped.
  Image* wide = MakeImage(rt, {-200, 0, 320, 40}, kGreen);  // reaches from x 0 to 320 on the screen

  Image* hidden = MakeImage(canvas->transform(), {0, 200, 40, 40}, kBlue);
  hidden->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;

  Image* bar = MakeImage(canvas->transform(), {100, 100, 100, 20}, kBlue);
  bar->type = Image::Type::Filled;
  bar->fillMethod = Image::FillMethod::Horizontal;
  // Half of the bar's 100 units are filled, x 100 to 150, so the probes at 120 and 180 fall on
  // either side of the cut.
  bar->fillAmount = 0.5f;

  engine::Image f = Frame();
  EXPECT_TRUE(Near(At(f, 250, 20), kGreen)) << "inside the mask";
  EXPECT_TRUE(Near(At(f, 100, 20), kRed)) << "outside the mask the child is clipped";
  EXPECT_TRUE(Near(At(f, 20, 220), kRed)) << "a group at alpha 0 hides its graphics";
  EXPECT_TRUE(Near(At(f, 120, 110), kBlue)) << "the filled half";
  EXPECT_TRUE(Near(At(f, 180, 110), kRed)) << "the empty half";
  (void)wide;
}

TEST_F(UIPixelTest, ACameraCanvasDrawsTheSamePicture) {
  GameObject* camObject = GameObject::Create("UICamera");
  auto* camera = camObject->AddComponent<Camera>();
  // The orthographic size is half the visible height: 2 * 1.2 = 2.4 units over 240 pixels.
  camera->orthographicSize = 1.2f;  // 100 pixels per unit on a 240-pixel screen
  // Black differs from the red background image, so red at a probe has to come from the canvas and
  // not from the camera's clear colour.
  camera->backgroundColor = Color::black();
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = camera;
  MakeImage(canvas->transform(), {40, 40, 100, 60}, kBlue);
  engine::Image f = Frame();
  EXPECT_TRUE(Near(At(f, 5, 5), kRed));
  EXPECT_TRUE(Near(At(f, 90, 70), kBlue));
  EXPECT_TRUE(Near(At(f, 30, 70), kRed));
}

// Rows of the frame that hold ink (pixels with green above 200) in a column band.
std::vector<int> InkRows(const engine::Image& f, int x0, int x1) {
  // Red must be high as well as green, so white text counts while pure red, green or blue does
  // not. Rows are in rising order with 0 at the top: front() is the highest inked row and back()
  // the lowest.
  std::vector<int> rows;
  for (int y = 0; y < f.height; ++y)
    for (int x = x0; x < x1; ++x)
      if (f.Pixel(x, y).g >= 200 && f.Pixel(x, y).r >= 200) {
        // Leaves the row at its first inked pixel, so a row is listed once.
        rows.push_back(y);
        break;
      }
  return rows;
}

class UITextPixelTest : public UIPixelTest {
 protected:
  // Takes its rect in canvas units from the bottom-left. White text over the red background is
  // what InkRows can find.
  Text* MakeText(Rect r, const std::string& s, int size) {
    GameObject* o = GameObject::CreateWith<RectTransform>("text", canvas->transform());
    auto* rt = static_cast<RectTransform*>(o->transform());
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({r.width, r.height});
    rt->SetAnchoredPosition({r.x, r.y});
    auto* t = o->AddComponent<Text>();
    t->SetText(s);
    t->fontSize = size;
    t->color = Color::white();
    return t;
  }
};

TEST_F(UITextPixelTest, EveryLanguageOfTheAppRenders) {
  for (const char* s : {"한국어", "日本語", "中文", "Русский", "Español"}) {
    Text* t = MakeText({0, 0, kW, kH}, s, 40);
    t->alignment = TextAnchor::MiddleCenter;
    engine::Image f = Frame();
    EXPECT_GT(InkRows(f, 0, kW).size(), 15u) << s;
    // Removes the text before the next round; otherwise its ink would be counted for the following
    // language too.
    DestroyImmediate(t->gameObject());
  }
}

TEST_F(UITextPixelTest, LineBreaksSpacingAndAnchors) {
  Text* t = MakeText({0, 0, kW, kH}, "A\nB", 30);
  t->alignment = TextAnchor::LowerRight;
  engine::Image single = Frame();
  std::vector<int> rows = InkRows(single, 0, kW);
  ASSERT_FALSE(rows.empty());
  EXPECT_GT(rows.back(), kH - 12) << "lower anchor: the last line sits at the bottom";
  // Distance between the highest and lowest inked rows, the measure to compare with after the
  // spacing changes.
  int tall = rows.back() - rows.front();
  t->lineSpacing = 2;
  engine::Image spaced = Frame();
  std::vector<int> spacedRows = InkRows(spaced, 0, kW);
  ASSERT_FALSE(spacedRows.empty());
  EXPECT_GT(spacedRows.back() - spacedRows.front(), tall + 20) << "double spacing spreads the two lines";
  // The last line keeps its place at the bottom, so the extra spacing must push the first line up.
  EXPECT_GT(spacedRows.back(), kH - 12) << "still anchored to the bottom";
  t->alignment = TextAnchor::UpperLeft;
  engine::Image top = Frame();
  // Searches only the 60 leftmost columns, so finding ink also shows that the text moved to the
  // left.
  std::vector<int> topRows = InkRows(top, 0, 60);
  ASSERT_FALSE(topRows.empty());
  EXPECT_LT(topRows.front(), 15) << "upper left: the first line at the top, at the left";
}

TEST_F(UITextPixelTest, BestFitShrinksUntilItFits) {
  Text* t = MakeText({20, 100, 200, 40}, "A rather long sentence for a small box", 60);
  t->resizeTextForBestFit = true;
  t->resizeTextMinSize = 6;
  t->resizeTextMaxSize = 60;
  engine::Image f = Frame();
  // Read after Frame, once the text has been drawn. On one line, 200 units leave about 5 for each
  // of the 38 characters, so the size must fall far below the 60 asked for.
  EXPECT_LT(t->drawnFontSize(), 30);
  EXPECT_GE(t->drawnFontSize(), 6);
  for (int y : InkRows(f, 0, kW)) {
    // The box spans y 100 to 140 from the bottom, which is rows 100 to 139 from the top.
    EXPECT_GE(y, kH - 140) << "ink above the box";
    EXPECT_LT(y, kH - 100) << "ink below the box";
  }
}

TEST_F(UIPixelTest, SlicedRadialAndRawImages) {
  // A 30 x 30 sprite: a 10-pixel blue frame around green.
  engine::Image pic(30, 30, Rgba8::From(kBlue));
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 20; ++x) pic.SetPixel(x, y, Rgba8::From(kGreen));
  auto sprite = std::make_shared<Sprite>(pic);
  Image* sliced = MakeImage(canvas->transform(), {0, 0, 200, 100}, Color::white());
  sliced->sprite = sprite;
  sliced->type = Image::Type::Sliced;
  // Without slicing, the 30-pixel sprite stretched to 200 would have a left border of about 67
  // pixels and the probe at x 15 would be blue. With it, the centre starts at x 10.
  sliced->border = {10, 10, 10, 10};

  Image* clock = MakeImage(canvas->transform(), {220, 140, 80, 80}, Color::white());
  clock->type = Image::Type::Filled;
  clock->fillMethod = Image::FillMethod::Radial360;
  clock->fillOrigin = 2;  // from the top
  // The image is centred on (260, 180), so a quarter turn from the top fills x 260 to 300 and y
  // 180 to 220. The probes at (240, 200) and (280, 160) lie in the neighbouring quarters.
  clock->fillAmount = 0.25f;
  clock->fillClockwise = true;

  // A picture made on the CPU, left half blue, right half green, shown through
  // a RawImage whose uvRect picks the right half.
  engine::Image halves(20, 10, Rgba8::From(kBlue));
  for (int y = 0; y < 10; ++y)
    for (int x = 10; x < 20; ++x) halves.SetPixel(x, y, Rgba8::From(kGreen));
  GameObject* raw = GameObject::CreateWith<RectTransform>("video", canvas->transform());
  auto* rawRect = static_cast<RectTransform*>(raw->transform());
  rawRect->SetAnchorMin({0, 0});
  rawRect->SetAnchorMax({0, 0});
  rawRect->SetPivot({0, 0});
  rawRect->SetSizeDelta({60, 40});
  rawRect->SetAnchoredPosition({240, 10});
  auto* rawImage = raw->AddComponent<RawImage>();
  rawImage->texture = std::make_shared<Sprite>(halves);
  // In fractions of the texture: start halfway across, take half the width and the full height,
  // which is columns 10 to 19. The whole picture would show blue at x 245.
  rawImage->uvRect = {0.5f, 0, 0.5f, 1};

  engine::Image f = Frame();
  EXPECT_TRUE(Near(At(f, 245, 30), kGreen)) << "the raw image's left edge shows the picture's middle";
  EXPECT_TRUE(Near(At(f, 295, 15), kGreen));
  EXPECT_TRUE(Near(At(f, 5, 50), kBlue)) << "the left border keeps its 10 pixels";
  EXPECT_TRUE(Near(At(f, 15, 50), kGreen)) << "and the centre stretches right after it";
  EXPECT_TRUE(Near(At(f, 195, 95), kBlue)) << "top-right corner";
  EXPECT_TRUE(Near(At(f, 280, 200), Color::white())) << "a quarter from the top, clockwise: the top-right";
  EXPECT_TRUE(Near(At(f, 240, 200), kRed)) << "top-left still empty";
  EXPECT_TRUE(Near(At(f, 280, 160), kRed)) << "bottom-right still empty";
}

}  // namespace
}  // namespace engine::ui
