// The layout rule for edge buttons: a centred gauge shrinks to fit between
// them at any aspect from 4:3 to 2.4:1, and with a cut-out pushing them in.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/dev/edge_safe_fit.h"
#include "app/dev/ui_activity_base.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/ui/rect_transform.h"
#include "tests/app/dev/scene_flow_fixture.h"

namespace Quorbel::Dev {
namespace {

TEST(EdgeSafeFitRule, ScalesDownOnlyWhenTheRoomIsShort) {
  struct Case {
    float extent, canvasWidth, column, scale;
  } cases[] = {
      {820, 1560, 180, 1},              // the reference screen: room to spare
      {820, 960, 180, 600.0f / 820},    // 4:3
      {820, 1728, 180, 1},              // 2.4:1
      {820, 960, 230, 500.0f / 820},    // 4:3 with the buttons moved in by a cut-out
      {820, 300, 180, 0},               // no room at all
      {0, 960, 180, 1},                 // nothing to fit
      {820, 960, 0, 1},                 // no edge buttons
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(FitBetweenEdgeColumns(c.extent, c.canvasWidth, c.column), c.scale)
        << c.extent << " in " << c.canvasWidth << " with columns of " << c.column;
  }
}

// Bread's overlay, reduced: the home button at the top left, the gauge centred at the top with
// its icons sticking out 90 units on each side.
constexpr const char* kOverlay = R"({"name": "overlay", "rect": {},
  "components": [{"type": "Canvas", "renderMode": "ScreenSpaceCamera"},
                 {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                  "referenceResolution": [1560, 720], "matchWidthOrHeight": 1},
                 {"type": "UIActivityBase"}],
  "children": [
    {"name": "btn_home", "tag": "UICutoutLU",
     "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [24, -18],
              "sizeDelta": [140, 145]}},
    {"name": "gage",
     "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -22],
              "sizeDelta": [640, 101]},
     "components": [{"type": "EdgeSafeFit", "extent": 820}]}]})";

struct ScreenCase {
  const char* name;
  int width, height;
  float safeAreaWidth;  // 0: the whole screen
  bool shrinks;
};

class EdgeSafeFitTest : public testing::SceneFlowTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(EdgeSafeFitTest, TheGaugeStaysClearOfTheHomeButton) {
  const ScreenCase& c = GetParam();
  engine::Screen::SetSize(c.width, c.height);
  const float safe = c.safeAreaWidth > 0 ? c.safeAreaWidth : static_cast<float>(c.width);
  engine::Screen::SetSafeArea({(c.width - safe) / 2, 0, safe, static_cast<float>(c.height)});
  OpenScene("Activity");
  WriteAsset("t/overlay.json", kOverlay);
  engine::GameObject* overlay = engine::Instantiate(engine::Resources::Load<engine::Template>("t/overlay"));
  ASSERT_NE(overlay, nullptr);
  StepFrames(2);

  auto* area = static_cast<engine::ui::RectTransform*>(overlay->transform());
  auto* home = static_cast<engine::ui::RectTransform*>(engine::GameObject::Find("btn_home")->transform());
  auto* gage = static_cast<engine::ui::RectTransform*>(engine::GameObject::Find("gage")->transform());
  float homeRight = -1e9f;
  for (const engine::Vector3& corner : home->worldCorners())
    homeRight = std::max(homeRight, area->InverseTransformPoint(corner).x);
  const float scale = gage->localScale().x;
  const float gaugeLeft = area->InverseTransformPoint(gage->position()).x - 410 * scale;
  EXPECT_GE(gaugeLeft, homeRight + kEdgeGap - 0.5f) << "scale " << scale;
  if (c.shrinks) {
    EXPECT_LT(scale, 1);
    EXPECT_NEAR(gaugeLeft, homeRight + kEdgeGap, 0.5f) << "it shrinks no more than it must";
  } else {
    EXPECT_FLOAT_EQ(scale, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, EdgeSafeFitTest,
                         ::testing::Values(ScreenCase{"Reference", 1560, 720, 0, false},
                                           ScreenCase{"FourThree", 2048, 1536, 0, true},
                                           ScreenCase{"SixteenTen", 1280, 800, 0, true},
                                           ScreenCase{"Wide", 2400, 1080, 0, false},
                                           ScreenCase{"FourThreeWithACutOut", 2048, 1536, 1648, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Quorbel::Dev
