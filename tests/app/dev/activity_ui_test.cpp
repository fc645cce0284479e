// The activity screens' shared pieces: the overlay base, the custom button,
// the colour detector, the underline and the screen-size preview.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/dev/custom_text_underline.h"
#include "app/dev/screen_size.h"
#include "app/dev/ui_activity_base.h"
#include "app/dev/ui_camera_color_detector.h"
#include "app/dev/ui_custom_button.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/render/scene/camera.h"
#include "engine/render/image.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/app/dev/scene_flow_fixture.h"

namespace Quorbel::Dev {
namespace {

using engine::Vector2;

// Builds small overlays from JSON inside the "Activity" scene and checks how the activity screens'
// shared components change them. Most tests write a template, instantiate it, step a frame where
// the component needs one, and then read back positions, colours, texts or log lines. Pointer
// positions and safe areas are given in pixels of a 1560 x 720 screen. The colour code and
// underline count rules are also tested alone, without a scene, because they are static functions.
class ActivityUITest : public testing::SceneFlowTest {
 protected:
  void SetUp() override {
    SceneFlowTest::SetUp();
    OpenScene("Activity");
  }

  // The JSON becomes an asset file and is loaded by its path without the extension, so it takes
  // the same route as a real template. Callers check the result for null.
  engine::GameObject* Build(const std::string& name, const std::string& json) {
    WriteAsset("t/" + name + ".json", json);
    return engine::Instantiate(engine::Resources::Load<engine::Template>("t/" + name));
  }

  // The object must exist and have a RectTransform, as neither the lookup nor the cast is checked.
  static Vector2 Anchored(const char* name) {
    return static_cast<engine::ui::RectTransform*>(engine::GameObject::Find(name)->transform())->anchoredPosition();
  }
};

// ---- UIActivityBase -----------------------------------------------------------

constexpr const char* kOverlay = R"({"name": "overlay", "rect": {},
  "components": [{"type": "Canvas", "renderMode": "ScreenSpaceCamera"}, {"type": "UIActivityBase"}],
  "children": [
    {"name": "left", "tag": "UICutoutLU", "rect": {"anchoredPosition": [100, 50]}},
    {"name": "right", "tag": "UICutoutRD", "rect": {"anchoredPosition": [-100, 50]}},
    {"name": "middle", "rect": {"anchoredPosition": [0, 50]}}]})";

struct SafeAreaCase {
  const char* name;
  int softNaviHeight;
  // The test centres the safe area, so a width of 1360 leaves 100 pixels on each side.
  float safeAreaWidth;  // of a 1560 pixel wide screen
  float offset;
};

class SafeAreaTest : public ActivityUITest, public ::testing::WithParamInterface<SafeAreaCase> {};

TEST_P(SafeAreaTest, EdgeButtonsMoveClearOfCutOutsAndTheNavigationBar) {
  const SafeAreaCase& c = GetParam();
  engine::Screen::SetSafeArea({(1560 - c.safeAreaWidth) / 2, 0, c.safeAreaWidth, 720});
  // The safe area and the bar height are both set before the overlay is built, because it works
  // out its offset while it is being created.
  UIActivityBase::SetSoftNaviHeightSource([h = c.softNaviHeight] { return h; });

  engine::GameObject* overlay = Build("overlay", kOverlay);
  ASSERT_NE(overlay, nullptr);
  EXPECT_FLOAT_EQ(overlay->GetComponent<UIActivityBase>()->fSafeAreaOffset, c.offset);
  EXPECT_FLOAT_EQ(Anchored("left").x, 100 + c.offset);
  // The right-hand button moves by the same amount the other way, so both go towards the middle.
  // The untagged child stays put, and heights do not change.
  EXPECT_FLOAT_EQ(Anchored("right").x, -100 - c.offset);
  EXPECT_FLOAT_EQ(Anchored("middle").x, 0);
  EXPECT_FLOAT_EQ(Anchored("left").y, 50);
  EXPECT_TRUE(log().Contains("UIInit nSoftNaviHeight : " + std::to_string(c.softNaviHeight / 2)));
  EXPECT_EQ(overlay->GetComponent<engine::ui::Canvas>()->worldCamera.get(),
            engine::GameObject::Find("UICamera")->GetComponent<engine::Camera>());
}

// The larger of two shifts wins: half the bar's height, or a quarter of the width lost to
// cut-outs. For a bar of 96 and a safe width of 1480 that is 48 against 20, so 48. For 40 and 1360
// it is 20 against 50, so 50. The halving is in whole numbers, so 97 gives 48.
INSTANTIATE_TEST_SUITE_P(Screens, SafeAreaTest,
                         ::testing::Values(SafeAreaCase{"Plain", 0, 1560, 0},
                                           SafeAreaCase{"BarWinsOverCutOut", 96, 1480, 48},
                                           SafeAreaCase{"CutOutWinsOverBar", 40, 1360, 50},
                                           SafeAreaCase{"OddBarHeightTruncates", 97, 1560, 48}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivityUITest, TheDesktopPretendsABarOnlyWhenAsked) {
  unsetenv("TIDELET_SAFE_AREA_OFFSET");
  EXPECT_EQ(UIActivityBase::SoftNaviHeight(), 0);
  setenv("TIDELET_SAFE_AREA_OFFSET", "30", 1);
  // With the full width safe, the bar alone decides the result. The variable therefore names the
  // final shift of 30, not the height of the bar.
  EXPECT_FLOAT_EQ(UIActivityBase::SafeAreaOffset(1560, 1560, UIActivityBase::SoftNaviHeight()), 30);
  // Text that is not a number counts as no bar.
  setenv("TIDELET_SAFE_AREA_OFFSET", "wide", 1);
  EXPECT_EQ(UIActivityBase::SoftNaviHeight(), 0);
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  unsetenv("TIDELET_SAFE_AREA_OFFSET");
}

// Derived overlays extend InitUI and fill the two hooks, in this order.
class HookedOverlay : public UIActivityBase {
 public:
  std::string calls;
  void InitUI() override {
    // Noted before the base call, since the base InitUI is what leads on to the two hooks.
    calls += "InitUI ";
    UIActivityBase::InitUI();
  }
  void InitUIObj() override { calls += "InitUIObj "; }
  void BindBtnCallback() override { calls += "BindBtnCallback"; }
};

TEST_F(ActivityUITest, TheHooksRunAfterTheBaseSteps) {
  engine::GameObject* object = engine::GameObject::CreateWith<engine::ui::RectTransform>("overlay");
  object->AddComponent<engine::ui::Canvas>();
  // The calls are read straight from the new component with no frame in between, so all three must
  // have run inside AddComponent. The canvas is added first so that it is there by then.
  EXPECT_EQ(object->AddComponent<HookedOverlay>()->calls, "InitUI InitUIObj BindBtnCallback");
}

// ---- UICustomButton -----------------------------------------------------------

class CustomButtonTest : public ActivityUITest {
 protected:
  void SetUp() override {
    ActivityUITest::SetUp();
    // The half-second fade is long on purpose: a look that changes at once can be told from one
    // that is still fading. The second image, 500 units to the right, gives the finger somewhere
    // else to go down.
    engine::GameObject* canvas = Build("button", R"({"name": "c", "rect": {},
        "components": [{"type": "Canvas"}],
        "children": [{"name": "b", "rect": {"sizeDelta": [200, 200]},
                      "components": [{"type": "Image"},
                                     {"type": "UICustomButton", "colors": {"fadeDuration": 0.5}}]},
                     {"name": "elsewhere", "rect": {"sizeDelta": [200, 200], "anchoredPosition": [500, 0]},
                      "components": [{"type": "Image"}]}]})");
    ASSERT_NE(canvas, nullptr);
    button = engine::GameObject::Find("b")->GetComponent<UICustomButton>();
    ASSERT_NE(button, nullptr);
    StepFrames(1);
  }
  // Window pixels: the button is in the middle of the 1560 x 720 screen.
  static constexpr float kButtonX = 780, kButtonY = 360, kElsewhereX = 1280;
  // The tint the graphic is drawn with right now, which lags behind the selection state during a
  // fade.
  engine::Color Tint() const { return button->targetGraphic->tintColor(); }
  UICustomButton* button = nullptr;
};

TEST_F(CustomButtonTest, ThePressedLookFollowsTheFingerAtOnce) {
  const engine::Color pressed = button->colors.pressedColor;
  harness.Press(kButtonX, kButtonY);
  EXPECT_EQ(button->currentSelectionState(), engine::ui::Selectable::SelectionState::Pressed);
  // Longer than the 0.5 second fade, so the pressed colour has been reached in full.
  AdvanceSeconds(0.6);  // going down fades as any button does
  EXPECT_NEAR(Tint().r, pressed.r, 0.01);

  // No time is advanced between the move and the check, so an ordinary fade would still show most
  // of the pressed colour here.
  harness.MoveTo(kElsewhereX, kButtonY);
  EXPECT_NEAR(Tint().r, 1.0, 0.01) << "off the button the look is normal at once";
  // Ten pixels off centre is still well inside the button, which reaches 100 pixels to each side.
  harness.MoveTo(kButtonX + 10, kButtonY);
  EXPECT_NEAR(Tint().r, pressed.r, 0.01) << "back on it, pressed at once";
  harness.Release();
}

TEST_F(CustomButtonTest, AFingerThatWentDownElsewhereDoesNotLightItUp) {
  harness.Press(kElsewhereX, kButtonY);
  harness.MoveTo(kButtonX, kButtonY);
  // Waits some frames so that a fade started by mistake would have time to show.
  StepFrames(40);
  EXPECT_NEAR(Tint().r, 1.0, 0.01);
  harness.Release();
}

TEST_F(CustomButtonTest, TheImageTakesItsSpritesOwnSize) {
  auto* image = button->GetComponent<engine::ui::Image>();
  // The sprite's 170 x 176 differs from the 200 x 200 of the template in both directions, so a
  // size left unchanged is noticed.
  image->sprite = std::make_shared<engine::Sprite>(engine::Image(170, 176));
  button->OnEventTriggerCallback();
  const Vector2 size = static_cast<engine::ui::RectTransform*>(button->transform())->sizeDelta();
  EXPECT_FLOAT_EQ(size.x, 170);
  EXPECT_FLOAT_EQ(size.y, 176);
}

// ---- UICameraColorDetector ------------------------------------------------------

TEST(ColorCode, MarkerNamesReadAsHtmlCodes) {
  struct Case {
    const char* name;
    bool valid;
    engine::Color color;
  };
  // Six hex digits give an opaque colour and eight add alpha, so a final 80 means 128 / 255, about
  // 0.5. Case does not matter and a leading # is accepted. A wrong length or a letter beyond F
  // gives opaque black and reports the code as invalid.
  const Case cases[] = {
      {"7FD4FF", true, {0x7F / 255.f, 0xD4 / 255.f, 1, 1}}, {"7fd4ff", true, {0x7F / 255.f, 0xD4 / 255.f, 1, 1}},
      {"7FD4FF80", true, {0x7F / 255.f, 0xD4 / 255.f, 1, 0x80 / 255.f}}, {"#000000", true, {0, 0, 0, 1}},
      {"sea", false, {0, 0, 0, 1}}, {"7FD4F", false, {0, 0, 0, 1}}, {"", false, {0, 0, 0, 1}},
      {"GGGGGG", false, {0, 0, 0, 1}}};
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so the check fails if the function never
    // writes it.
    bool valid = !c.valid;
    const engine::Color got = UICameraColorDetector::ColorOfCode(c.name, &valid);
    EXPECT_EQ(valid, c.valid) << c.name;
    // The tolerance is about half of one colour step (1 / 255 is roughly 0.0039), so a channel
    // that is off by one fails.
    EXPECT_NEAR(got.r, c.color.r, 0.002) << c.name;
    EXPECT_NEAR(got.g, c.color.g, 0.002) << c.name;
    EXPECT_NEAR(got.b, c.color.b, 0.002) << c.name;
    EXPECT_NEAR(got.a, c.color.a, 0.002) << c.name;
  }
}

TEST_F(ActivityUITest, ADetectorColoursItsOwnCameraNotTheMainOne) {
  engine::Camera* main = engine::Camera::main();
  main->backgroundColor = {1, 1, 1, 1};
  // The marker carries the colour in its name and is found by its tag.
  engine::GameObject* marker = engine::GameObject::Create("336699");
  marker->SetTag("BGColorCode");
  auto* other = engine::GameObject::Create("other")->AddComponent<engine::Camera>();
  other->gameObject()->AddComponent<UICameraColorDetector>()->DecteCameraColor();
  EXPECT_NEAR(other->backgroundColor.g, 0x66 / 255.f, 0.002);
  EXPECT_FLOAT_EQ(main->backgroundColor.r, 1);

  // Destroyed at once, not at the end of the frame, so the next call can no longer find it.
  engine::DestroyImmediate(marker);
  other->gameObject()->GetComponent<UICameraColorDetector>()->DecteCameraColor();
  EXPECT_TRUE(log().Contains("[Exception] can't find color code obj"));
  // The detector sits on the other camera, yet the fallback reaches the main one.
  EXPECT_FLOAT_EQ(main->backgroundColor.r, 0) << "without a marker the main camera goes black";
}

TEST_F(ActivityUITest, AnInvalidCodeGivesBlackAndSaysSo) {
  engine::GameObject::Create("Seafoam")->SetTag("BGColorCode");
  engine::Camera* main = engine::Camera::main();
  // White beforehand, so that turning black is a visible change.
  main->backgroundColor = {1, 1, 1, 1};
  main->gameObject()->AddComponent<UICameraColorDetector>()->DecteCameraColor();
  EXPECT_FLOAT_EQ(main->backgroundColor.r, 0);
  EXPECT_FLOAT_EQ(main->backgroundColor.a, 1);
  EXPECT_TRUE(log().Contains("'#Seafoam' is not a colour code"));
  EXPECT_TRUE(log().Contains("change camera color form code obj : #Seafoam"));
}

// ---- CustomTextUnderline --------------------------------------------------------

TEST(Underline, TheCountRoundsHalvesToEven) {
  // Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. The result is then held between
  // 1 and 512, so zero and negative ratios still give one underscore and a huge ratio cannot build
  // an endless string.
  const std::pair<float, int> cases[] = {{3.5f, 4}, {2.5f, 2}, {1.5f, 2}, {4.0f, 4},   {4.49f, 4},
                                         {4.51f, 5}, {0.4f, 1}, {0.0f, 1}, {-3.0f, 1}, {1e9f, 512}};
  for (const auto& [ratio, count] : cases) EXPECT_EQ(CustomTextUnderline::UnderlineCount(ratio), count) << ratio;
  // Not a number needs its own check, because converting it to an int is undefined in C++.
  EXPECT_EQ(CustomTextUnderline::UnderlineCount(std::numeric_limits<float>::quiet_NaN()), 1);
}

TEST_F(ActivityUITest, TheUnderlineIsAsWideAsTheLink) {
  struct Case {
    const char* label;
    int labelSize, underlineSize;
    size_t underscores;
  };
  // Underscores measure the same whatever surrounds them, so the counts are exact.
  const Case cases[] = {{"____", 30, 30, 4}, {"__", 60, 30, 4}, {"______", 20, 40, 3}, {"", 30, 30, 1}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "link" + std::to_string(n++);
    engine::GameObject* link = Build(name, R"({"name": "link", "rect": {"sizeDelta": [600, 60]},
        "components": [{"type": "Text", "text": ")" + std::string(c.label) + R"(", "fontSize": )" +
                                                std::to_string(c.labelSize) + R"(}, {"type": "CustomTextUnderline"}],
        "children": [{"name": "underline", "rect": {"sizeDelta": [600, 60]},
                      "components": [{"type": "Text", "text": "x", "fontSize": )" +
                                                std::to_string(c.underlineSize) + "}]}]}");
    ASSERT_NE(link, nullptr);
    // The underline is filled in once a frame has run, replacing the "x" from the template.
    StepFrames(1);
    auto* underline = link->GetComponent<CustomTextUnderline>();
    ASSERT_TRUE(underline->linkText) << c.label;
    EXPECT_EQ(underline->linkText->text(), std::string(c.underscores, '_')) << c.label;
    // Each round builds another object named "link", so the old one is removed first.
    engine::DestroyImmediate(link);
  }
}

TEST_F(ActivityUITest, AnUnderlineWithoutItsTextIsLeftAlone) {
  engine::GameObject* link = Build("bare", R"({"name": "link", "rect": {},
      "components": [{"type": "Text", "text": "terms"}, {"type": "CustomTextUnderline"}]})");
  ASSERT_NE(link, nullptr);
  StepFrames(1);
  // The link has its own Text but no child named "underline". The component must not take its own
  // label instead; it leaves the reference empty and logs the reason.
  EXPECT_FALSE(link->GetComponent<CustomTextUnderline>()->linkText);
  EXPECT_TRUE(log().Contains("has no text \"underline\""));
}

// ---- ScreenSize -------------------------------------------------------------------

TEST_F(ActivityUITest, ThePreviewShowsOneFrameAndSetsTheCameraHeight) {
  engine::GameObject* preview = Build("preview", R"({"name": "preview", "rect": {},
      "components": [{"type": "Canvas"},
                     {"type": "ScreenSize", "lstPreview": ["f0", "f1", "f2"], "lstSizeBtn": ["b0", "b1", "b2"]}],
      "children": [{"name": "f0", "rect": {}}, {"name": "f1", "rect": {}}, {"name": "f2", "rect": {}},
                   {"name": "b0", "rect": {"sizeDelta": [10, 10]}, "components": [{"type": "Image"}, {"type": "Button"}]},
                   {"name": "b1", "rect": {"sizeDelta": [10, 10]}, "components": [{"type": "Image"}, {"type": "Button"}]},
                   {"name": "b2", "rect": {"sizeDelta": [10, 10]}, "components": [{"type": "Image"}, {"type": "Button"}]}]})");
  ASSERT_NE(preview, nullptr);
  auto* screen = preview->GetComponent<ScreenSize>();
  const struct {
    int index;
    float size;
  } cases[] = {{0, 7.68f}, {1, 5.625f}, {2, 3.84f}};
  for (const auto& c : cases) {
    // Pressing the real button also tests that the component connected each button to its own
    // index.
    preview->transform()->Find("b" + std::to_string(c.index))->GetComponent<engine::ui::Button>()->Press();
    EXPECT_FLOAT_EQ(engine::Camera::main()->orthographicSize, c.size);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(screen->lstPreview[static_cast<size_t>(i)]->activeSelf(), i == c.index) << c.index << " " << i;
  }
  // An index beyond the list matches no frame, so all of them are hidden and the camera size
  // becomes 0.
  screen->OnClickSizeBtn(7);
  EXPECT_FLOAT_EQ(engine::Camera::main()->orthographicSize, 0);
  for (const auto& frame : screen->lstPreview) EXPECT_FALSE(frame->activeSelf());
}

}  // namespace
}  // namespace Quorbel::Dev
