// Cameras that draw into a render texture: what lands in the target and what on the screen,
// read-back of a rectangle, and the skipping of unchanged frames around targets.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/render/image.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_system.h"
#include "engine/render/scene/render_texture.h"
#include "engine/render/scene/sprite.h"
#include "engine/render/scene/sprite_renderer.h"
#include "pixel_assert.h"
#include "test_support.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {

using test::PixelNear;

// A 160 x 120 screen; the camera sees 10 world units high. The target is smaller than the
// screen (80 x 60, 6 pixels a unit) so a flip by the screen's height instead of the target's
// would put the square outside it.
class RenderTextureTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    std::string error;
    auto device = test::OpenHeadlessDevice(160, 120, &error);
    ASSERT_NE(device, nullptr) << error;
    render = RenderSystem::Install(engine(), std::move(device));
    GameObject* cam = GameObject::Create("camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<Camera>();
    camera->backgroundColor = Color(0, 0, 1, 1);
    // A 1 x 1 unit red square at (-4, 3): the target's pixels 13..19 across, rows 9..15 from the top.
    GameObject* o = GameObject::Create("square");
    o->transform()->SetPosition({-4, 3, 0});
    square = o->AddComponent<SpriteRenderer>();
    square->sprite = std::make_shared<Sprite>(Image(10, 10, test::kRed), Vector2{0.5f, 0.5f}, 10.0f);
    target = std::make_shared<RenderTexture>(80, 60, -1);
    camera->targetTexture = target;
  }
  void TearDown() override { Screen::Reset(); }

  RgbImage ReadTarget() {
    RgbImage out;
    EXPECT_TRUE(target->ReadPixels({0, 0, 80, 60}, out));
    return out;
  }
  long Presented(int n) {
    const long before = render->framesDrawn();
    StepFrames(n);
    return render->framesDrawn() - before;
  }

  RenderSystem* render = nullptr;
  Camera* camera = nullptr;
  SpriteRenderer* square = nullptr;
  std::shared_ptr<RenderTexture> target;
};

TEST_F(RenderTextureTest, TheCameraDrawsIntoItsTargetAndNotOnTheScreen) {
  StepFrames(1);
  ASSERT_TRUE(target->IsCreated()) << "made on the first frame that draws the camera";
  EXPECT_EQ(camera->pixelRect().width, 80) << "the camera's pixels are the target's";
  EXPECT_EQ(camera->pixelRect().height, 60);
  const RgbImage picture = ReadTarget();
  ASSERT_EQ(picture.width, 80);
  ASSERT_EQ(picture.height, 60);
  EXPECT_TRUE(PixelNear(picture.Pixel(16, 12), test::kRed)) << "the square, near the top left";
  EXPECT_TRUE(PixelNear(picture.Pixel(16, 60 - 12), test::kBlue)) << "not mirrored to the bottom";
  EXPECT_TRUE(PixelNear(picture.Pixel(70, 50), test::kBlue)) << "the camera's background";

  Image screen;
  ASSERT_TRUE(render->Capture(screen));
  for (auto [x, y] : {std::pair{32, 24}, std::pair{16, 12}, std::pair{80, 60}})
    EXPECT_TRUE(PixelNear(screen.Pixel(x, y), test::kBlack)) << "the screen shows nothing of the camera at " << x << "," << y;
}

TEST_F(RenderTextureTest, ARectangleIsReadFromTheBottomLeftAndClippedToTheTarget) {
  StepFrames(1);
  struct Case {
    Rect rect;
    int width, height;
    std::pair<int, int> redAt;  // where the square's centre lands in the picture read
  };
  for (const Case& c : {Case{{0, 30, 40, 30}, 40, 30, {16, 12}},      // the top-left quarter
                        Case{{10, 20, 20, 40}, 20, 40, {6, 12}},       // a strip through the square
                        Case{{-10, 30, 40, 100}, 30, 30, {16, 12}}}) {  // sticking out: clipped
    RgbImage part;
    ASSERT_TRUE(target->ReadPixels(c.rect, part));
    EXPECT_EQ(part.width, c.width);
    EXPECT_EQ(part.height, c.height);
    EXPECT_TRUE(PixelNear(part.Pixel(c.redAt.first, c.redAt.second), test::kRed));
  }
  RgbImage none;
  none.width = 3;
  EXPECT_FALSE(target->ReadPixels({100, 100, 10, 10}, none)) << "outside the target";
  EXPECT_EQ(none.width, 3) << "left as it was";
}

TEST_F(RenderTextureTest, AFrameThatChangesTheTargetIsDrawnAndAStillOneIsNot) {
  EXPECT_EQ(Presented(1), 1);
  EXPECT_EQ(Presented(20), 0) << "nothing changed";
  square->sprite->EditImage().Fill(test::kGreen);
  EXPECT_EQ(Presented(1), 1) << "the target's picture changed, though the screen shows none of it";
  EXPECT_TRUE(PixelNear(ReadTarget().Pixel(16, 12), test::kGreen));
  EXPECT_EQ(Presented(20), 0);
}

TEST_F(RenderTextureTest, AReadShowsWhatTheCameraSeesNowEvenWhenFramesAreNotDrawn) {
  StepFrames(1);
  render->SetDrawInterval(1000);
  StepFrames(1);
  const long drawn = render->framesDrawn();
  square->transform()->SetPosition({-4, -3, 0});
  StepFrames(2);
  ASSERT_EQ(render->framesDrawn(), drawn) << "no frame was drawn since the move";
  const RgbImage picture = ReadTarget();
  EXPECT_TRUE(PixelNear(picture.Pixel(16, 60 - 12), test::kRed)) << "the square where it is now";
  EXPECT_TRUE(PixelNear(picture.Pixel(16, 12), test::kBlue)) << "not where it was last drawn";
}

TEST_F(RenderTextureTest, AReleasedTargetIsMadeAgainByItsCameraAndATargetTakenOffGivesTheScreenBack) {
  StepFrames(1);
  target->Release();
  EXPECT_FALSE(target->IsCreated());
  RgbImage unread;
  EXPECT_FALSE(target->ReadPixels({0, 0, 80, 60}, unread)) << "nothing to read until a camera draws again";
  StepFrames(1);
  EXPECT_TRUE(target->IsCreated());
  EXPECT_TRUE(PixelNear(ReadTarget().Pixel(16, 12), test::kRed));

  camera->targetTexture.reset();
  target->Release();
  StepFrames(1);
  EXPECT_FALSE(target->IsCreated()) << "no camera draws into it any more";
  Image screen;
  ASSERT_TRUE(render->Capture(screen));
  // On the 160 x 120 screen the camera draws 12 pixels a unit: the square's centre at (32, 24).
  EXPECT_TRUE(PixelNear(screen.Pixel(32, 24), test::kRed));
  EXPECT_TRUE(PixelNear(screen.Pixel(140, 100), test::kBlue));
}

}  // namespace
}  // namespace engine
