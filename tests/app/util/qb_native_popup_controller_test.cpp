/*
 * Drives the native dialog and toast calls against a fake platform and reads back what that
 * platform recorded. Each test shows a dialog through the controller, then checks the last alert's
 * title, message and captions, or presses one of its buttons and looks at which action ran and
 * what the log holds. Captions and terms come from a small table loaded for each test, so the
 * language must be set before the dialog is shown.
 */
#include "app/util/qb_native_popup_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/data/localization.h"
#include "engine/platform/fake/fake_dialogs.h"
#include "engine/platform/platform.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

using C = QBNativePopupController;

// The terms the dialogs use, in two languages; "two_lines" is authored with
// a backslash and an "n" between its lines, as the table's texts are.
constexpr const char* kTable = R"({
  "alert_button_ok": {"en": "OK", "ko": "확인"},
  "alert_button_cancel": {"en": "Cancel", "ko": "취소"},
  "exit_program": {"en": "Press back again to leave the app.", "ko": "한 번 더 누르면 앱이 종료됩니다."},
  "net_title": {"en": "Network", "ko": "네트워크"},
  "two_lines": {"en": "No connection.\\nTry again later.", "ko": "연결이 없습니다.\\n나중에 다시 해 주세요."}
})";

// Every test starts in English with the table above; a test that needs Korean switches after SetUp
// has run.
class NativePopupTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    dialogs = engine::Platform::InstallForTests(&engine()).dialogs;
    ASSERT_TRUE(engine::Localization::LoadText(kTable, "test table"));
    engine::Localization::SetLanguage("en");
  }
  // The table is reached through static calls rather than owned by the fixture, so it is emptied
  // here to keep these terms out of later tests.
  void TearDown() override { engine::Localization::Clear(); }
  // Needs at least one recorded alert, because back() on an empty list is undefined.
  const engine::AlertRecord& Last() const { return dialogs->alerts().back(); }
  // Counts lines equal to the whole text, each match adding 1. A line such as "캔슬 : 취소" therefore
  // does not count towards "취소".
  int ExactLines(const std::string& text) {
    int n = 0;
    for (const std::string& line : log().Lines()) n += line == text;
    return n;
  }

  engine::FakeDialogs* dialogs = nullptr;
};

// Does nothing, yet it is a real action and not null. The difference matters because the presence
// of an action decides which buttons and captions a dialog gets.
const auto kNoop = [] {};

// The call is kept as a function so that it runs inside the test body, after the fixture has
// loaded the table and the language is set.
struct DialogCase {
  const char* name;
  const char* language;
  std::function<void()> show;
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
  friend void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }
};

class DialogButtonsTest : public NativePopupTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogButtonsTest, ShowsTheTextsAndButtons) {
  const DialogCase& c = GetParam();
  // Replaces the English from SetUp before the dialog looks up its default captions.
  engine::Localization::SetLanguage(c.language);
  c.show();
  ASSERT_EQ(dialogs->alerts().size(), 1u);
  EXPECT_EQ(Last().title, c.title);
  EXPECT_EQ(Last().message, c.message);
  EXPECT_EQ(Last().buttons, c.buttons);
}

// The custom form shows its title and message as given, while the normal form looks them up as
// terms. A custom caption that is absent or empty falls back to the translated default. Without a
// cancel action the second button is dropped even if it has a caption, as "Later" shows. Without
// an OK action the custom form still shows "OK", but the normal form shows an empty caption.
INSTANTIATE_TEST_SUITE_P(
    Native, DialogButtonsTest,
    ::testing::Values(
        DialogCase{"CustomWithOwnTexts", "en", [] { C::ShowPopupCustom("Notice", "Update now?", "Update", "Later", kNoop, kNoop); },
                   "Notice", "Update now?", {"Update", "Later"}},
        DialogCase{"CustomDefaultsInEnglish", "en",
                   [] { C::ShowPopupCustom("Notice", "Go?", std::nullopt, std::nullopt, kNoop, kNoop); }, "Notice", "Go?",
                   {"OK", "Cancel"}},
        DialogCase{"CustomDefaultsInKorean", "ko",
                   [] { C::ShowPopupCustom(std::nullopt, std::nullopt, std::nullopt, std::nullopt, kNoop, kNoop); }, "", "",
                   {"확인", "취소"}},
        DialogCase{"CustomEmptyCaptionsTakeTheDefaults", "en", [] { C::ShowPopupCustom("", "", "", "", kNoop, kNoop); }, "",
                   "", {"OK", "Cancel"}},
        DialogCase{"CustomWithoutCancelActionHasOneButton", "en",
                   [] { C::ShowPopupCustom("Notice", "Forced update", "Update", "Later", kNoop, nullptr); }, "Notice",
                   "Forced update", {"Update"}},
        DialogCase{"CustomWithoutAnyActionStillHasItsButton", "en", [] { C::ShowPopupCustom("T", "M"); }, "T", "M", {"OK"}},
        DialogCase{"NormalTranslatesTitleAndMessage", "en", [] { C::ShowPopupNormal("net_title", "exit_program", kNoop, kNoop); },
                   "Network", "Press back again to leave the app.", {"OK", "Cancel"}},
        DialogCase{"NormalInKorean", "ko", [] { C::ShowPopupNormal("net_title", "exit_program", kNoop, kNoop); }, "네트워크",
                   "한 번 더 누르면 앱이 종료됩니다.", {"확인", "취소"}},
        DialogCase{"NormalWithoutCancelHasOneButton", "en", [] { C::ShowPopupNormal("", "exit_program", kNoop, nullptr); }, "",
                   "Press back again to leave the app.", {"OK"}},
        DialogCase{"NormalWithoutOkActionHasAnEmptyCaption", "en", [] { C::ShowPopupNormal("net_title", "", nullptr, nullptr); },
                   "Network", "", {""}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BreakCase {
  const char* name;
  std::function<void()> show;
  std::string message;
  friend void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }
};

class LineBreakTest : public NativePopupTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(LineBreakTest, BackslashNBecomesALineBreak) {
  GetParam().show();
  ASSERT_FALSE(dialogs->alerts().empty());
  EXPECT_EQ(Last().message, GetParam().message);
}

// Two pairs in a row give an empty line between "b" and "c". In the last case only the backslash
// before "new" is followed by an "n", so the message becomes "C:", a line break and "ew\dir\",
// with the other backslashes kept.
INSTANTIATE_TEST_SUITE_P(
    Native, LineBreakTest,
    ::testing::Values(
        BreakCase{"FromTheTable", [] { C::ShowPopupNormal("", "two_lines", kNoop); }, "No connection.\nTry again later."},
        BreakCase{"InALiteralMessage", [] { C::ShowPopupCustom("", "a\\nb\\n\\nc", std::nullopt, std::nullopt, kNoop); },
                  "a\nb\n\nc"},
        BreakCase{"OnlyBackslashNIsReplaced", [] { C::ShowPopupCustom("", "C:\\new\\dir\\", std::nullopt, std::nullopt, kNoop); },
                  "C:\new\\dir\\"}),
    [](const auto& info) { return std::string(info.param.name); });

// The replacement applies to the message only; the same pair of characters in a title is passed on
// unchanged.
TEST_F(NativePopupTest, TheTitleKeepsItsBackslashes) {
  C::ShowPopupCustom("x\\ny", "m");
  EXPECT_EQ(Last().title, "x\\ny");
}

TEST_F(NativePopupTest, PositiveButtonRunsTheCallerThenLogsOK) {
  std::vector<std::string> order;
  // Starts at -1 so that an action that never ran cannot be mistaken for one that ran and found no
  // line.
  int logLinesAtCall = -1;
  C::ShowPopupCustom("T", "M", std::nullopt, std::nullopt, [&] {
    order.push_back("ok");
    // Reads the log from inside the action, the only moment at which the order of action and log
    // line can be seen.
    logLinesAtCall = ExactLines("OK");
  }, [&] { order.push_back("cancel"); });
  ASSERT_TRUE(dialogs->Press(0));
  EXPECT_EQ(order, std::vector<std::string>{"ok"});
  EXPECT_EQ(logLinesAtCall, 0) << "the caller's action runs first";
  EXPECT_EQ(ExactLines("OK"), 1);
}

TEST_F(NativePopupTest, NegativeButtonRunsOnlyTheCancelAction) {
  int ok = 0, cancel = 0;
  C::ShowPopupNormal("net_title", "two_lines", [&] { ++ok; }, [&] { ++cancel; });
  ASSERT_TRUE(dialogs->PressBack()) << "the back key presses the negative button";
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(cancel, 1);
  EXPECT_EQ(ExactLines("OK"), 0);
}

// Both actions are left out here, so the log line cannot depend on the caller having given one.
TEST_F(NativePopupTest, APositiveButtonWithoutAnActionStillLogsOK) {
  C::ShowPopupCustom("T", "M");
  ASSERT_TRUE(dialogs->Press(0));
  EXPECT_EQ(ExactLines("OK"), 1);
}

TEST_F(NativePopupTest, CustomDialogWritesTheCancelCaptionTwice) {
  engine::Localization::SetLanguage("ko");
  C::ShowPopupCustom("T", "M", std::nullopt, "나중에", kNoop, kNoop);
  // The log adds up over the whole test, so this is checked before the second dialog can write
  // more lines.
  EXPECT_EQ(ExactLines("취소"), 1) << "the translated default, whatever the caption";
  EXPECT_EQ(ExactLines("캔슬 : 나중에"), 1);
  C::ShowPopupCustom("T", "M", std::nullopt, std::nullopt, kNoop, kNoop);
  EXPECT_EQ(ExactLines("캔슬 : 취소"), 1);
}

TEST_F(NativePopupTest, ToastsKeepTheirLength) {
  C::ShowToast("saved", false);
  C::ShowToast("not saved", true);
  ASSERT_EQ(dialogs->toasts().size(), 2u);
  EXPECT_EQ(dialogs->toasts()[0].text, "saved");
  EXPECT_FALSE(dialogs->toasts()[0].longDuration);
  EXPECT_EQ(dialogs->toasts()[1].text, "not saved");
  EXPECT_TRUE(dialogs->toasts()[1].longDuration);
  // Toasts are recorded in a list of their own and must not show up as dialogs.
  EXPECT_TRUE(dialogs->alerts().empty());
}

}  // namespace
}  // namespace Quorbel::Util
