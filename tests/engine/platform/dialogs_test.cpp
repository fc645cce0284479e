#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/platform/desktop/desktop_dialogs.h"
#include "engine/platform/fake/fake_dialogs.h"
#include "engine/platform/platform.h"
#include "engine/render/render_device.h"
#include "engine/render/scene/render_system.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {

// Stands for the app's touch reading: runs after the platform's input work
// and counts the input it would act on.
class SceneProbe : public System {
 public:
  // While a dialog blocks input nothing is counted, so a count of zero after a press proves that
  // the dialog kept it.
  void Input() override {
    if (Dialogs::BlocksInput()) return;
    // This is a loose total, not a number of taps: a touch adds one for each frame it is listed,
    // and a mouse adds one while held and one on release. Tests therefore compare it with zero
    // instead of an exact figure.
    pointer += static_cast<int>(engine::Input::touches().size()) + (engine::Input::GetMouseButton(0) ? 1 : 0) +
               (engine::Input::GetMouseButtonUp(0) ? 1 : 0);
    back += engine::Input::GetBackKeyDown() ? 1 : 0;
  }
  int pointer = 0;
  int back = 0;
};

// The platform owns the dialogs and the engine owns the probe; the fixture holds plain pointers to
// both, good only while those owners keep them.
class DesktopDialogsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    Screen::SetSize(1560, 720);
    // The test platform goes in first, because the next lines replace its dialogs with the desktop
    // ones.
    Platform::InstallForTests(&engine());
    auto dialogs = std::make_unique<DesktopDialogs>();
    // The pointer is taken before the move, after which the local unique_ptr is empty. The local
    // variable hides the member of the same name, hence this->.
    this->dialogs = dialogs.get();
    Platform::SetDialogs(std::move(dialogs));
    probe = engine().Own(std::make_unique<SceneProbe>());
  }
  // The screen size is static state, so it is put back or the next test would start with 1560x720.
  void TearDown() override { Screen::Reset(); }

  // Button 0 is OK and button 1 is Cancel, so pressed holds {0} after OK and {1} after Cancel. A
  // second answer from one dialog would show as an extra entry.
  void ShowTwoButtons() {
    Platform::Dialogs().ShowAlert("Quit?", "Do you want to stop playing?", {"OK", "Cancel"},
                                  [this](int b) { pressed.push_back(b); });
  }
  // Call this only while an alert is open: it dereferences the current layout unchecked, and at()
  // throws for a button that is not there.
  Vector2 ButtonCentre(int button) { return dialogs->CurrentLayout()->buttons.at(button).center(); }

  DesktopDialogs* dialogs = nullptr;
  SceneProbe* probe = nullptr;
  std::vector<int> pressed;
};

TEST_F(DesktopDialogsTest, AlertTakesPressesUntilAButtonIsPressedThenInputFlowsAgain) {
  ShowTwoButtons();
  StepFrames(1);
  EXPECT_TRUE(Dialogs::IsShowing());
  EXPECT_TRUE(Dialogs::BlocksInput());

  harness.Tap(20, 20);  // on the dimmed screen, off the panel
  EXPECT_TRUE(pressed.empty());
  EXPECT_TRUE(Dialogs::IsShowing());

  // Copied while the dialog is open, because the same spot is tapped again once there is no layout
  // left to ask.
  Vector2 ok = ButtonCentre(0);
  harness.Tap(ok.x, ok.y);
  EXPECT_EQ(pressed, (std::vector<int>{0}));
  EXPECT_FALSE(Dialogs::IsShowing());
  // The dialog is already closed here, yet the probe must not have seen the release that closed
  // it. Blocking therefore has to cover the whole closing frame, not just the time until the
  // handler runs.
  EXPECT_EQ(probe->pointer, 0) << "the scene saw a press the dialog took";

  // A few frames pass before input is expected to flow, as blocking may outlast IsShowing for a
  // moment.
  StepFrames(3);
  EXPECT_FALSE(Dialogs::BlocksInput());
  harness.Tap(ok.x, ok.y);
  EXPECT_EQ(pressed.size(), 1u) << "a closed dialog answers no more presses";
  EXPECT_GT(probe->pointer, 0) << "the scene gets input again";
}

// Holds the labels given to an alert and the index that the back key should report for them.
struct BackCase {
  std::vector<std::string> buttons;
  int expected;
};
// GoogleTest finds this by argument-dependent lookup and prints it for a failing case instead of
// raw bytes.
void PrintTo(const BackCase& c, std::ostream* os) { *os << c.buttons.size() << " buttons"; }

class DesktopDialogsBackTest : public DesktopDialogsTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(DesktopDialogsBackTest, BackKeyPressesTheCancelButtonOrTheOnlyOne) {
  Platform::Dialogs().ShowAlert("Title", "Message", GetParam().buttons, [this](int b) { pressed.push_back(b); });
  StepFrames(1);
  harness.PressBack();
  EXPECT_EQ(pressed, (std::vector<int>{GetParam().expected}));
  EXPECT_FALSE(Dialogs::IsShowing());
  EXPECT_EQ(probe->back, 0) << "the scene saw the back key the dialog took";
  // Moves past the frames in which the first back press may still be blocked. The second press
  // then belongs to the scene: back becomes 1 and pressed stays at one entry.
  StepFrames(2);
  harness.PressBack();
  EXPECT_EQ(pressed.size(), 1u);
  EXPECT_EQ(probe->back, 1);
}

INSTANTIATE_TEST_SUITE_P(Buttons, DesktopDialogsBackTest,
                         ::testing::Values(BackCase{{"OK", "Cancel"}, 1}, BackCase{{"OK"}, 0}),
                         [](const auto& info) { return info.param.buttons.size() == 2 ? "TwoButtons" : "OneButton"; });

// The parameter picks the input device, true for mouse and false for finger, so both go through
// the same gestures.
class DesktopDialogsPointerTest : public DesktopDialogsTest, public ::testing::WithParamInterface<bool> {
 protected:
  // This only queues the event. The tests step one frame after each call so that down, move and up
  // arrive in separate frames, as they would from a real hand.
  void Queue(PointerPhase phase, Vector2 at) { Input::QueuePointer(phase, 0, at, GetParam()); }
};

TEST_P(DesktopDialogsPointerTest, ButtonActsWhenReleasedOnIt) {
  ShowTwoButtons();
  StepFrames(1);
  Vector2 cancel = ButtonCentre(1), ok = ButtonCentre(0);

  // Down on cancel, slide off and let go: nothing.
  Queue(PointerPhase::Down, cancel);
  StepFrames(1);
  Queue(PointerPhase::Move, {cancel.x, 10});
  StepFrames(1);
  Queue(PointerPhase::Up, {cancel.x, 10});
  StepFrames(1);
  EXPECT_TRUE(pressed.empty());
  // Down on cancel, up on OK: nothing either.
  Queue(PointerPhase::Down, cancel);
  StepFrames(1);
  Queue(PointerPhase::Up, ok);
  StepFrames(1);
  EXPECT_TRUE(pressed.empty());
  EXPECT_TRUE(Dialogs::IsShowing());

  // The two failed gestures must leave no half-pressed state behind: a plain press and release on
  // Cancel still answers once, with 1.
  Queue(PointerPhase::Down, cancel);
  StepFrames(1);
  Queue(PointerPhase::Up, cancel);
  StepFrames(1);
  EXPECT_EQ(pressed, (std::vector<int>{1}));
  EXPECT_EQ(probe->pointer, 0);
}

INSTANTIATE_TEST_SUITE_P(FingerAndMouse, DesktopDialogsPointerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mouse" : "Finger"; });

// Each handler adds its own tens, so an entry names both the alert and the button: 21 is button 1
// of the second alert. The third alert is shown from inside the second one's handler, so the stack
// grows while an answer is being delivered. Back presses then unwind it from the top: 21, then 30,
// then 10 from the first alert.
TEST_F(DesktopDialogsTest, AlertShownByAHandlerComesOnTopAndTheOneBelowReturns) {
  Platform::Dialogs().ShowAlert("First", "", {"OK"}, [this](int b) { pressed.push_back(10 + b); });
  Platform::Dialogs().ShowAlert("Second", "", {"Yes", "No"}, [this](int b) {
    pressed.push_back(20 + b);
    Platform::Dialogs().ShowAlert("Third", "", {"OK"}, [this](int b2) { pressed.push_back(30 + b2); });
  });
  StepFrames(1);
  harness.PressBack();  // "No" of the second; it shows the third
  EXPECT_EQ(pressed, (std::vector<int>{21}));
  ASSERT_TRUE(Dialogs::IsShowing());
  harness.PressBack();
  harness.PressBack();
  EXPECT_EQ(pressed, (std::vector<int>{21, 30, 10}));
  EXPECT_FALSE(Dialogs::IsShowing());
}

TEST_F(DesktopDialogsTest, ShowingIsLoggedWithButtonCentresAScriptCanTap) {
  ShowTwoButtons();
  Platform::Dialogs().ShowAlert("Photo", "Saved.\nLook in the gallery.", {"OK"}, [this](int b) { pressed.push_back(b); });
  // No frame has been stepped yet, so the lines must be written by ShowAlert itself. The newline
  // in the second message appears as a backslash and an n, which keeps an alert on one log line.
  EXPECT_TRUE(log().Contains("dialog: Quit? | Do you want to stop playing? | OK / Cancel"));
  EXPECT_TRUE(log().Contains("dialog: Photo | Saved.\\nLook in the gallery. | OK"));

  // The last centre logged is the top dialog's OK button: tap exactly there.
  int x = -1, y = -1;
  // Later matches overwrite earlier ones, so after the loop x and y hold the last centre logged
  // for button 0.
  for (const std::string& line : log().Lines()) {
    size_t at = line.find("dialog button 0 at ");
    if (at != std::string::npos) std::sscanf(line.c_str() + at, "dialog button 0 at %d,%d", &x, &y);
  }
  // Still -1 if no line matched or the numbers could not be read.
  ASSERT_GE(x, 0);
  StepFrames(1);
  harness.Tap(static_cast<float>(x), static_cast<float>(y));
  EXPECT_EQ(pressed, (std::vector<int>{0}));
  // The dialog below is back on top, and its buttons are logged again.
  EXPECT_GE(log().Count("dialog button 1 at "), 2);
}

// An empty list still yields one button, answering 0, and a list of three is cut to two, where
// back answers 1. Without this a player could face an alert that nothing closes.
TEST_F(DesktopDialogsTest, OddButtonListsStillGiveAClosableDialog) {
  Platform::Dialogs().ShowAlert("", "no buttons", {}, [this](int b) { pressed.push_back(b); });
  ASSERT_EQ(dialogs->CurrentLayout()->buttons.size(), 1u);
  EXPECT_GT(dialogs->CurrentLayout()->buttons[0].height, 0);
  harness.PressBack();
  Platform::Dialogs().ShowAlert("", "three", {"A", "B", "C"}, [this](int b) { pressed.push_back(b); });
  EXPECT_EQ(dialogs->CurrentLayout()->buttons.size(), 2u);
  harness.PressBack();
  EXPECT_EQ(pressed, (std::vector<int>{0, 1}));
}

struct ScreenCase {
  int width, height;
};

class DialogLayoutTest : public ::testing::TestWithParam<ScreenCase> {
 protected:
  // Built on first use and shared by the cases, so the rasterizer is not set up again for every
  // screen size.
  static TextRasterizer& Text() {
    static TextRasterizer text;
    return text;
  }
};

TEST_P(DialogLayoutTest, BigButtonsInsideAPanelInsideTheScreen) {
  const auto [w, h] = GetParam();
  // 4000 letters without a space force the layout to break inside a word and to limit the message
  // height.
  const std::string longMessage(4000, 'a');
  for (const std::string& message : {std::string("Short message"), longMessage}) {
    DialogLayout L = LayoutDialog(Text(), w, h, "Title", message, {"OK", "Cancel"}, "en");
    // The smaller ratio wins so that the reference screen fits both ways. For 1024x768 that is
    // min(0.656, 1.067) = 0.656, so a button must be at least 64 * 0.656 - 1, about 41 pixels
    // high.
    const float scale = std::min(w / 1560.0f, h / 720.0f);
    EXPECT_GE(L.buttons[0].height, 64 * scale - 1) << w << "x" << h;
    EXPECT_NEAR(L.buttons[0].height, kDialogButtonHeight * scale, 1.0f);
    EXPECT_LT(L.buttons[1].x, L.buttons[0].x) << "cancel sits left of OK";
    for (const Rect& b : L.buttons) {
      EXPECT_GE(b.x, L.panel.x);
      EXPECT_LE(b.xMax(), L.panel.xMax() + 0.5f);
      EXPECT_GE(b.y, L.message.yMax());
      EXPECT_LE(b.yMax(), L.panel.yMax() + 0.5f);
    }
    EXPECT_GE(L.panel.x, 0);
    EXPECT_GE(L.panel.y, 0);
    EXPECT_LE(L.panel.xMax(), w + 0.5f);
    EXPECT_LE(L.panel.yMax(), h + 0.5f) << "a long message must not push the buttons off the screen";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogLayoutTest,
                         ::testing::Values(ScreenCase{1560, 720}, ScreenCase{3120, 1440}, ScreenCase{1280, 720},
                                           ScreenCase{1024, 768}, ScreenCase{780, 360}));

TEST(DialogLayout, PanelFollowsTheTextWidth) {
  TextRasterizer text;
  DialogLayout shortText = LayoutDialog(text, 1560, 720, "Hi", "Ok?", {"OK"}, "en");
  DialogLayout longText = LayoutDialog(text, 1560, 720, "Hi", std::string(300, 'w'), {"OK"}, "en");
  EXPECT_LT(shortText.panel.width, longText.panel.width);
  EXPECT_GT(longText.message.height, shortText.message.height) << "a long message wraps onto more lines";
  // The scale is 1 at this size, so the widest panel is 960 pixels, with half a pixel allowed for
  // rounding.
  EXPECT_LE(longText.panel.width, 960.5f);
}

struct ToastCase {
  bool longDuration;
  double seconds;
};
void PrintTo(const ToastCase& c, std::ostream* os) { *os << c.seconds << " s"; }

class DesktopToastTest : public DesktopDialogsTest, public ::testing::WithParamInterface<ToastCase> {};

// For the short toast the checks fall near 1.92 s and 2.07 s, counting the one frame stepped
// first, which brackets the 2 s limit closely.
TEST_P(DesktopToastTest, StaysItsDurationOnTheVirtualClockWithoutBlockingInput) {
  const auto [isLong, seconds] = GetParam();
  Platform::Dialogs().ShowToast("Saved!", isLong);
  EXPECT_TRUE(log().Contains("toast: Saved!"));
  StepFrames(1);
  EXPECT_EQ(dialogs->VisibleToast(), "Saved!");
  EXPECT_FALSE(Dialogs::BlocksInput());
  AdvanceSeconds(seconds - 0.1);
  // An empty optional never equals a string, so this also fails if the toast has already gone.
  EXPECT_EQ(dialogs->VisibleToast(), "Saved!");
  AdvanceSeconds(0.15);
  EXPECT_FALSE(dialogs->VisibleToast().has_value());
}

INSTANTIATE_TEST_SUITE_P(Durations, DesktopToastTest,
                         ::testing::Values(ToastCase{false, 2.0}, ToastCase{true, 3.5}),
                         [](const auto& info) { return info.param.longDuration ? "Long" : "Short"; });

TEST_F(DesktopDialogsTest, ToastsQueueOneAfterTheOther) {
  Platform::Dialogs().ShowToast("first", false);
  Platform::Dialogs().ShowToast("second", true);
  // The first toast is on display at once and does not count as queued.
  EXPECT_EQ(dialogs->QueuedToasts(), 1u);
  // The second toast's time starts when the first ends: 2.0 + 3.5 gives 5.5 s, so it must be there
  // at 5.4 s and gone at 5.6 s.
  AdvanceSeconds(1.9);
  EXPECT_EQ(dialogs->VisibleToast(), "first");
  AdvanceSeconds(0.2);  // 2.1 s
  EXPECT_EQ(dialogs->VisibleToast(), "second");
  AdvanceSeconds(3.3);  // 5.4 s
  EXPECT_EQ(dialogs->VisibleToast(), "second");
  AdvanceSeconds(0.2);  // 5.6 s
  EXPECT_FALSE(dialogs->VisibleToast().has_value());
}

TEST_F(DesktopDialogsTest, ToastsAgeWhileTheGameClockStands) {
  Time::SetTimeScale(0);
  Platform::Dialogs().ShowToast("paused", false);
  for (int i = 0; i < 130; ++i) StepFrames(1);  // 2.17 s of unscaled time
  EXPECT_FALSE(dialogs->VisibleToast().has_value());
  // The time scale is static and is put back by hand. The check above is an EXPECT, since a
  // failing ASSERT would return before this line.
  Time::SetTimeScale(1);
}

// Mean of a square of pixels.
Color MeanColor(const Image& image, Rect r) {
  double sum[3] = {0, 0, 0};
  int n = 0;
  // Coordinates are cut to whole pixels, and the right and bottom edges are left out. The
  // rectangle must lie in the image and cover at least one pixel, because n is the divisor below.
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x, ++n) {
      Rgba8 p = image.Pixel(x, y);
      sum[0] += p.r, sum[1] += p.g, sum[2] += p.b;
    }
  // Bytes become values from 0 to 1; alpha is set to 1 and not averaged.
  return {static_cast<float>(sum[0] / n / 255), static_cast<float>(sum[1] / n / 255),
          static_cast<float>(sum[2] / n / 255), 1};
}

TEST_F(DesktopDialogsTest, DrawsALightPanelOverADimmedScreen) {
  // SDL reads this when its video part starts, so it must be set before the device is created. The
  // offscreen driver needs no display.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  DeviceOptions options;
  options.headless = true;
  std::string error;
  auto device = RenderDevice::Create(options, &error);
  ASSERT_TRUE(device) << error;
  RenderSystem* render = RenderSystem::Install(engine(), std::move(device));
  const Color scene{0.6f, 0.6f, 0.6f, 1};
  // The order of -100 puts this flat grey under the dialog, giving the pixel checks a known
  // background.
  render->AddOverlayPass([&](RenderContext& c) { c.device()->FillRect({0, 0, 1560, 720}, scene, BlendMode::None); },
                         -100);
  StepFrames(1);

  Image before;
  ASSERT_TRUE(render->Capture(before));
  ShowTwoButtons();
  StepFrames(1);
  Image after;
  ASSERT_TRUE(render->Capture(after));
  DialogLayout L = *dialogs->CurrentLayout();

  const Rect corner{10, 10, 20, 20};
  EXPECT_NEAR(MeanColor(before, corner).r, 0.6f, 0.02f);
  // Half-strength black over 0.6 leaves 0.3.
  EXPECT_NEAR(MeanColor(after, corner).r, 0.3f, 0.03f) << "the scene behind a dialog is dimmed";
  // Inside the panel, between its edge and the text: white.
  Rect inPanel{L.panel.x + 12, L.panel.y + L.panel.height / 2 - 10, 16, 20};
  Color panel = MeanColor(after, inPanel);
  EXPECT_GT(panel.r, 0.95f);
  EXPECT_GT(panel.g, 0.95f);
  // The OK button is blue, and its label is drawn in it (not all one colour).
  Rect ok = L.buttons[0];
  // A small patch near the left edge, clear of the centred label, gives the plain button colour.
  // The strip taken next crosses the label, whose white raises the mean red.
  Color button = MeanColor(after, {ok.x + 4, ok.y + ok.height / 2 - 2, 6, 4});
  EXPECT_GT(button.b, button.r + 0.3f);
  Color label = MeanColor(after, {ok.x + ok.width / 2 - 20, ok.y + 10, 40, ok.height - 20});
  EXPECT_GT(label.r, button.r + 0.05f) << "no white label text inside the button";
  // Rounded corners: the panel's very corner pixel stays dimmed.
  EXPECT_LT(after.Pixel(static_cast<int>(L.panel.x) + 1, static_cast<int>(L.panel.y) + 1).r, 120);

  // The picture is written only when the variable is set and not empty, for looking at by eye.
  if (const char* dir = std::getenv("ENGINE_RENDER_TEST_OUTPUT"); dir && *dir)
    EncodePng(after, std::string(dir) + "/platform_dialog.png");
}

TEST(FakeDialogs, RecordsAndPressesOnce) {
  FakeDialogs dialogs;
  std::vector<int> pressed;
  dialogs.ShowAlert("T", "M", {"OK", "Cancel"}, [&](int b) { pressed.push_back(b); });
  dialogs.ShowToast("hello", true);
  ASSERT_NE(dialogs.Top(), nullptr);
  EXPECT_EQ(dialogs.Top()->buttons, (std::vector<std::string>{"OK", "Cancel"}));
  // An index without a button is refused and leaves the alert open, so the back press can still
  // answer it with 1. After that nothing is open and Press(0) is refused too.
  EXPECT_FALSE(dialogs.Press(2));
  EXPECT_TRUE(dialogs.PressBack());
  EXPECT_FALSE(dialogs.Press(0));
  EXPECT_EQ(pressed, (std::vector<int>{1}));
  // The record of the alert outlives its closing and keeps the chosen index.
  EXPECT_EQ(dialogs.alerts()[0].pressed, 1);
  ASSERT_EQ(dialogs.toasts().size(), 1u);
  EXPECT_TRUE(dialogs.toasts()[0].longDuration);
}

}  // namespace
}  // namespace engine
