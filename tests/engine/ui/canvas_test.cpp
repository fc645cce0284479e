/*
 * Checks how a root canvas gets its size, scale and place, and how its children follow. Each test
 * sets the screen, the scaler or the camera, steps a frame so that the canvas picks the change up,
 * and then reads the resulting rects. Without a scaler a canvas unit is one pixel; with one, size
 * times scale must still cover the screen. A canvas bound to a camera lives in world units
 * instead, yet has to land on the same pixels.
 */
#include <gtest/gtest.h>

#include "engine/render/scene/camera.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform_utility.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui {
namespace {

using testing::UITest;

struct ScalerCase {
  int width, height;
  float match;
  float scale;
};

class CanvasScalerTest : public UITest, public ::testing::WithParamInterface<ScalerCase> {};

TEST_P(CanvasScalerTest, ScalesTheRootCanvasToTheScreen) {
  const ScalerCase& c = GetParam();
  Screen::SetSize(c.width, c.height);
  Canvas* canvas = MakeCanvas("Canvas");
  auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
  scaler->matchWidthOrHeight = c.match;
  StepFrames(1);

  // For 2048 x 1536 the ratios are 2048 / 1560 = 1.312821 and 1536 / 720 = 2.133333; match 0.5
  // gives the square root of their product, 1.673523.
  EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-3f);
  RectTransform* rt = canvas->rectTransform();
  EXPECT_NEAR(rt->localScale().x, c.scale, 1e-3f);
  EXPECT_NEAR(rt->size().x * c.scale, c.width, 0.01f) << "the canvas covers the screen's width";
  EXPECT_NEAR(rt->size().y * c.scale, c.height, 0.01f) << "and its height";
  // The root's position is the middle of the screen, not a corner: (1024, 768) for 2048 x 1536.
  EXPECT_NEAR(rt->position().x, c.width / 2.0f, 0.01f);
  EXPECT_NEAR(rt->position().y, c.height / 2.0f, 0.01f);
}

// Reference 1560 x 720: match 0 follows the width ratio, 1 the height ratio,
// 0.5 their geometric mean.
INSTANTIATE_TEST_SUITE_P(Resolutions, CanvasScalerTest,
                         ::testing::Values(ScalerCase{1560, 720, 0, 1}, ScalerCase{1560, 720, 0.5f, 1},
                                           ScalerCase{1560, 720, 1, 1}, ScalerCase{2048, 1536, 0, 1.312821f},
                                           ScalerCase{2048, 1536, 0.5f, 1.673523f},
                                           ScalerCase{2048, 1536, 1, 2.133333f}, ScalerCase{2400, 1080, 0, 1.538462f},
                                           ScalerCase{2400, 1080, 0.5f, 1.519109f},
                                           ScalerCase{2400, 1080, 1, 1.5f}));

TEST_F(UITest, ScalerModesOtherThanMatching) {
  Screen::SetSize(2048, 1536);
  Canvas* canvas = MakeCanvas("Canvas");
  auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
  scaler->screenMatchMode = ScreenMatchMode::Expand;
  // ComputeScaleFactor is asked directly with a size, so no frame has to pass between the two
  // modes.
  EXPECT_NEAR(scaler->ComputeScaleFactor({2048, 1536}), 1.312821f, 1e-3f) << "expand: the smaller ratio";
  scaler->screenMatchMode = ScreenMatchMode::Shrink;
  EXPECT_NEAR(scaler->ComputeScaleFactor({2048, 1536}), 2.133333f, 1e-3f) << "shrink: the larger ratio";
  scaler->uiScaleMode = ScaleMode::ConstantPixelSize;
  scaler->scaleFactor = 2;
  StepFrames(1);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
  // Disabling must undo the factor 2 set above, not just stop updating it.
  scaler->SetEnabled(false);
  StepFrames(1);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1) << "without a scaler a canvas unit is a pixel";
}

TEST_F(UITest, ScreenResizeResizesTheCanvasAndItsStretchedChildren) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* panel = RectOf(GameObject::CreateWith<RectTransform>("panel", canvas->transform()));
  // Anchors at the parent's opposite corners with a zero size delta make the panel exactly as
  // large as the canvas, so its size shows the canvas's own.
  panel->SetAnchorMin({0, 0});
  panel->SetAnchorMax({1, 1});
  panel->SetSizeDelta({0, 0});
  StepFrames(1);
  EXPECT_FLOAT_EQ(panel->size().x, 1560);
  Screen::SetSize(1000, 500);
  StepFrames(1);
  EXPECT_FLOAT_EQ(panel->size().x, 1000);
  EXPECT_FLOAT_EQ(panel->size().y, 500);
}

TEST_F(UITest, CameraCanvasSitsInFrontOfItsCameraAndMapsToTheSamePixels) {
  GameObject* camObject = GameObject::Create("UICamera");
  camObject->transform()->SetPosition({3, 2, -10});
  auto* camera = camObject->AddComponent<Camera>();
  // The orthographic size is half the visible height: 720 / (2 * 3.6) = 100.
  camera->orthographicSize = 3.6f;  // 100 pixels per unit on a 720-pixel screen

  Canvas* canvas = MakeCanvas("Canvas");
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = camera;
  canvas->planeDistance = 50;
  Image* image = MakeImage("image", canvas->transform(), 100, 200, 40, 40);
  StepFrames(1);

  RectTransform* root = canvas->rectTransform();
  EXPECT_NEAR(root->position().x, 3, 1e-4f);
  // The camera stands at z = -10, and -10 + 50 = 40.
  EXPECT_NEAR(root->position().z, 40, 1e-4f) << "planeDistance in front of the camera";
  EXPECT_NEAR(root->localScale().x, 0.01f, 1e-6f) << "one canvas unit is one pixel: 1/100 world unit";
  // The image's position is the corner given to MakeImage, so the way through world space and back
  // must return (100, 200), not the centre (120, 220).
  Vector2 screen = RectTransformUtility::WorldToScreenPoint(image->rectTransform(), image->rectTransform()->position());
  EXPECT_NEAR(screen.x, 100, 1e-2f);
  EXPECT_NEAR(screen.y, 200, 1e-2f);

  canvas->worldCamera = nullptr;
  StepFrames(1);
  EXPECT_TRUE(canvas->drawsAsOverlay()) << "a camera canvas without a camera draws as an overlay";
  EXPECT_NEAR(image->rectTransform()->position().x, 100, 1e-3f);
}

}  // namespace
}  // namespace engine::ui
