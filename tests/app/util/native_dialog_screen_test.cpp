// The app's dialogs and toasts on the desktop's drawn dialogs, pressed the
// way a finger presses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "app/util/qb_native_popup_controller.h"
#include "engine/data/localization.h"
#include "engine/platform/platform.h"
#include "tests/app/util/popup_test_support.h"

namespace Quorbel::Util {
namespace {

// Puts the popup controller on top of the drawn desktop dialogs and finds their buttons through
// the positions they write to the log.
class NativeDialogScreenTest : public testing::PopupTest {
 protected:
  void SetUp() override {
    SetUpEngine(true);
    // Comes after SetUpEngine because the desktop platform is installed on the engine made there.
    engine::Platform::InstallDesktop(engine());
  }
  /// Where the desktop dialog says the button with this caption is (window pixels).
  std::optional<engine::Vector2> ButtonAt(const std::string& caption) {
    // The first line that fits wins, so if a test opened two dialogs with the same caption, this
    // would give the button of the earlier one.
    for (const std::string& line : log().Lines()) {
      int index = 0, x = 0, y = 0;
      char rest[256] = {0};
      // The line "dialog button 1 at 300,200: OK" fills all four fields and gives (300, 200). The
      // last field reads up to the line's end, so captions with spaces stay whole, and its limit
      // of 255 leaves room for the terminator.
      if (std::sscanf(line.c_str(), "dialog button %d at %d,%d: %255[^\n]", &index, &x, &y, rest) == 4 && caption == rest)
        return engine::Vector2{static_cast<float>(x), static_cast<float>(y)};
    }
    return std::nullopt;
  }
};

TEST_F(NativeDialogScreenTest, TwoButtonDialogInKoreanShowsTwoLinesAndItsOKRuns) {
  SetLanguage("ko");
  // The dialogs keep a language of their own, set apart from the app's.
  engine::Platform::Dialogs().SetLanguage("ko");
  int ok = 0, cancel = 0;
  QBNativePopupController::ShowPopupNormal("", "network_not_connected", [&] { ++ok; }, [&] { ++cancel; });
  StepFrames(2);
  // The log writes the message's line break as a backslash and an n, which keeps the dialog on one
  // log line.
  EXPECT_TRUE(log().Contains("dialog:  | 인터넷에 연결되어 있지 않습니다.\\n연결을 확인한 뒤 다시 시도해 주세요. | 확인 / 취소"));
  SaveForInspection(Capture(), "dialog_two_buttons_ko");
  auto okAt = ButtonAt("확인");
  auto cancelAt = ButtonAt("취소");
  ASSERT_TRUE(okAt && cancelAt);
  EXPECT_GT(okAt->x, cancelAt->x) << "the positive button sits on the right, as on phones";
  harness.Tap(okAt->x, okAt->y);
  // The tap is handled in the next frame, so the counters are read after a step.
  StepFrames(1);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(cancel, 0);
  EXPECT_EQ(std::count(log().Lines().begin(), log().Lines().end(), std::string("OK")), 1) << "the OK handler ran";
  EXPECT_FALSE(engine::Platform::Dialogs().IsShowing());
}

TEST_F(NativeDialogScreenTest, OneButtonDialogInEnglish) {
  // The null last argument is the cancel action; the empty lambda before it still counts as an OK
  // action.
  QBNativePopupController::ShowPopupCustom("Notice", engine::Localization::Get("force_update_msg"), std::nullopt,
                                           std::nullopt, [] {}, nullptr);
  StepFrames(2);
  SaveForInspection(Capture(), "dialog_one_button_en");
  EXPECT_TRUE(ButtonAt("OK"));
  EXPECT_FALSE(ButtonAt("Cancel")) << "no cancel action, no cancel button";
}

TEST_F(NativeDialogScreenTest, AToastShowsWithoutTakingTheScreen) {
  SetLanguage("ko");
  QBNativePopupController::ShowToast(engine::Localization::Get("exit_program"), false);
  AdvanceSeconds(0.4);  // faded in
  EXPECT_TRUE(log().Contains("toast: 한 번 더 누르면 앱이 종료됩니다."));
  // A toast must not count as an open dialog.
  EXPECT_FALSE(engine::Platform::Dialogs().IsShowing());
  SaveForInspection(Capture(), "toast_ko");
}

}  // namespace
}  // namespace Quorbel::Util
