/*
 * Checks how permission requests are settled by the desktop service in its Grant, Deny and Ask
 * modes and by the fake, and how the mode is read from text or the environment. The fixture
 * installs the fake platform before each test, so a question the desktop service puts to the user
 * lands in the fake dialogs, where the test presses a button. Requests that need no dialog are
 * answered on a later frame, which the Ask helper steps through; a pressed button answers at once.
 */
#include "engine/platform/permissions.h"

#include <gtest/gtest.h>

#include "engine/platform/desktop/desktop_permissions.h"
#include "engine/platform/fake/fake_dialogs.h"
#include "engine/platform/fake/fake_permissions.h"
#include "engine/platform/platform.h"
#include "tests/engine/platform/env_guard.h"
#include "tests/support/engine_harness.h"

namespace engine {
namespace {

const std::string kStorage = "android.permission.WRITE_EXTERNAL_STORAGE";
const std::string kCamera = "android.permission.CAMERA";

class PermissionsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override { fakes = Platform::InstallForTests(&engine()); }

  // Requests and runs frames until the answer came; nullopt when it never did.
  std::optional<bool> Ask(IPermissions& permissions, const std::string& permission) {
    // Stays empty until the callback runs, so a refusal can be told from no answer at all.
    std::optional<bool> answer;
    permissions.Request(permission, [&](bool granted) { answer = granted; });
    EXPECT_FALSE(answer) << "a request is answered on a later frame";
    // The callback writes to a local of this helper, so the answer has to arrive within these two
    // frames.
    StepFrames(2);
    return answer;
  }
  FakePlatform fakes;
};

struct ModeCase {
  PermissionMode mode;
  PermissionStatus before;
  bool answer;
  PermissionStatus after;
};
// googletest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ModeCase; without it a failing case is printed as raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << static_cast<int>(c.mode); }

class PermissionModeTest : public PermissionsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PermissionModeTest, AnswersAsTheModeSays) {
  const ModeCase& c = GetParam();
  DesktopPermissions permissions(c.mode);
  EXPECT_EQ(permissions.Check(kStorage), c.before);
  EXPECT_EQ(Ask(permissions, kStorage), c.answer);
  EXPECT_EQ(permissions.Check(kStorage), c.after);
  // In Deny mode kStorage reads Denied by now, while kCamera must still read NotAsked.
  EXPECT_EQ(permissions.Check(kCamera), c.before) << "an answer is for its own permission only";
  EXPECT_TRUE(fakes.dialogs->alerts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PermissionModeTest,
    ::testing::Values(ModeCase{PermissionMode::Grant, PermissionStatus::Granted, true, PermissionStatus::Granted},
                      ModeCase{PermissionMode::Deny, PermissionStatus::NotAsked, false, PermissionStatus::Denied}));

struct AskCase {
  const char* name;
  int press;  // -1: the back key
  bool granted;
};
void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }

class PermissionAskTest : public PermissionsTest, public ::testing::WithParamInterface<AskCase> {};

TEST_P(PermissionAskTest, PutsTheQuestionInTheAppsWords) {
  DesktopPermissions permissions(PermissionMode::Ask);
  permissions.SetWording([](const std::string& p) {
    return PermissionQuestion{"Photos", "May we keep your picture? (" + p + ")", "Yes", "No"};
  });
  std::optional<bool> answer;
  permissions.Request(kStorage, [&](bool granted) { answer = granted; });
  ASSERT_NE(fakes.dialogs->Top(), nullptr);
  EXPECT_EQ(fakes.dialogs->Top()->title, "Photos");
  EXPECT_EQ(fakes.dialogs->Top()->buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(permissions.Check(kStorage), PermissionStatus::NotAsked);

  // The press settles the request by itself: no frame is stepped before the answer is compared. An
  // empty optional differs from false, so Deny and Back also fail when the callback never ran.
  ASSERT_TRUE(GetParam().press < 0 ? fakes.dialogs->PressBack() : fakes.dialogs->Press(GetParam().press));
  EXPECT_EQ(answer, GetParam().granted);
  EXPECT_EQ(permissions.Check(kStorage), GetParam().granted ? PermissionStatus::Granted : PermissionStatus::Denied);

  if (GetParam().granted) {
    EXPECT_EQ(Ask(permissions, kStorage), true);
    // The answered alert stays in alerts(), so a size of 1 means the second request added none.
    EXPECT_EQ(fakes.dialogs->alerts().size(), 1u) << "a granted permission is not asked again";
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, PermissionAskTest,
                         ::testing::Values(AskCase{"Allow", 0, true}, AskCase{"Deny", 1, false},
                                           AskCase{"Back", -1, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PermissionsTest, AskWithoutWordingNamesThePermission) {
  DesktopPermissions permissions(PermissionMode::Ask);
  // A request without a callback still puts the question up.
  permissions.Request(kCamera, nullptr);
  ASSERT_NE(fakes.dialogs->Top(), nullptr);
  EXPECT_NE(fakes.dialogs->Top()->message.find("camera"), std::string::npos) << fakes.dialogs->Top()->message;
  EXPECT_EQ(fakes.dialogs->Top()->buttons.size(), 2u);
}

// Letter case does not matter, and unknown or empty text gives nullopt. The fallback to Grant is
// made in ModeFromEnvironment, not in the parser.
TEST(PermissionMode, ParsedFromTheSetting) {
  EXPECT_EQ(ParsePermissionMode("grant"), PermissionMode::Grant);
  EXPECT_EQ(ParsePermissionMode("DENY"), PermissionMode::Deny);
  EXPECT_EQ(ParsePermissionMode("Ask"), PermissionMode::Ask);
  EXPECT_EQ(ParsePermissionMode("maybe"), std::nullopt);
  EXPECT_EQ(ParsePermissionMode(""), std::nullopt);

  test::EnvGuard env;
  env.Set("TIDELET_PERMISSIONS", "deny");
  EXPECT_EQ(DesktopPermissions::ModeFromEnvironment(), PermissionMode::Deny);
  env.Set("TIDELET_PERMISSIONS", std::nullopt);
  EXPECT_EQ(DesktopPermissions::ModeFromEnvironment(), PermissionMode::Grant);
  // Created only now, so the captured text belongs to the unknown value: it falls back to Grant
  // like a missing one, but the log names the variable.
  LogCapture log;
  env.Set("TIDELET_PERMISSIONS", "sometimes");
  EXPECT_EQ(DesktopPermissions::ModeFromEnvironment(), PermissionMode::Grant);
  EXPECT_TRUE(log.Contains("TIDELET_PERMISSIONS"));
}

TEST_F(PermissionsTest, FakeAnswersAsTheTestSays) {
  FakePermissions& p = *fakes.permissions;
  EXPECT_EQ(p.Check(kStorage), PermissionStatus::Granted);
  // An untouched permission reads Granted in the fake, so it is put back to NotAsked first; the
  // refused request then leaves it Denied.
  p.SetStatus(kStorage, PermissionStatus::NotAsked);
  p.SetAnswer(kStorage, false);
  EXPECT_EQ(Ask(p, kStorage), false);
  EXPECT_EQ(p.Check(kStorage), PermissionStatus::Denied);
  EXPECT_EQ(p.requests(), (std::vector<std::string>{kStorage}));
}

}  // namespace
}  // namespace engine
