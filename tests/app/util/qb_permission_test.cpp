// Runtime permissions: the state rule with the asked marks, the request
// routine and its waits, the operator, the application services' check on a
// desktop, and the announcement requests.
#include "app/util/qb_permission.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/app_setup.h"
#include "app/util/qb_desktop_application.h"
#include "app/util/qb_permission_announce_manager.h"
#include "app/util/qb_permission_operator.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/data/localization.h"
#include "engine/data/player_prefs.h"
#include "engine/data/resources.h"
#include "engine/platform/fake/fake_dialogs.h"
#include "engine/platform/fake/fake_permissions.h"
#include "engine/platform/platform.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

using engine::PermissionStatus;

// Fixture for the permission tests: the fake platform stands in for the device, so a test scripts
// statuses and answers through `fakes.permissions` before the code runs and reads the recorded
// requests afterwards.
class PermissionTest : public engine::testing::EngineTest {
 protected:
  engine::FakePlatform fakes;
  // Derived fixtures that override this must call it first, because `fakes` holds nothing usable
  // until the fakes are installed.
  void SetUp() override { fakes = engine::Platform::InstallForTests(&engine()); }

  /// Runs a routine on a caller's own object to its end (at most `seconds`).
  bool RunToEnd(engine::Routine routine, double seconds = 5) {
    // The routine runs on a plain component of a fresh object, not on the operator's, as it would
    // when app code starts a request from its own object.
    engine::Component* caller = engine::GameObject::Create("caller")->AddComponent<engine::Component>();
    engine::RoutineHandle handle = caller->StartRoutine(std::move(routine), "test");
    // Each step counts as 1/60 s, so the default 5 seconds allow about 300 frames. A routine that
    // never ends makes the result false instead of hanging the test.
    for (double waited = 0; handle.IsRunning() && waited < seconds; waited += 1.0 / 60) StepFrames(1);
    return !handle.IsRunning();
  }
};

// One row of the state rule: what the platform reports, whether the app has left its own asked
// mark, and the state that must follow from the two.
struct StateCase {
  const char* name;
  PermissionType type;
  PermissionStatus platform;
  bool asked;
  PermissionState expected;
};

class PermissionStateTest : public PermissionTest, public ::testing::WithParamInterface<StateCase> {};

// Sets up both inputs of the rule before the operator is asked, then checks the single state it
// derives from them.
TEST_P(PermissionStateTest, GrantedWinsElseTheAskedMarkDecides) {
  const StateCase& c = GetParam();
  fakes.permissions->SetStatus(AndroidPermissionOf(c.type), c.platform);
  // The mark is the key's presence, not its value. The stored value is 0, yet the marked rows
  // without a grant expect Denied; a check that read the number as a flag would give ShouldAsk
  // there.
  if (c.asked) engine::PlayerPrefs::SetInt(PermissionTypeName(c.type), 0);
  QBPermissionOperator* op = QBPermissionOperator::Instance();
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->CheckPermission(c.type), c.expected);
}

// Granted decides by itself, with or without a mark. Otherwise the platform's own status has no
// say: Denied without a mark gives ShouldAsk, while NotAsked with a mark gives Denied.
INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionStateTest,
    ::testing::Values(
        StateCase{"GrantedNeverAsked", PermissionType::Storage, PermissionStatus::Granted, false, PermissionState::Granted},
        StateCase{"GrantedInSettingsAfterARefusal", PermissionType::Storage, PermissionStatus::Granted, true,
                  PermissionState::Granted},
        StateCase{"NotAskedYet", PermissionType::Storage, PermissionStatus::NotAsked, false, PermissionState::ShouldAsk},
        StateCase{"AskedAndNotGranted", PermissionType::Storage, PermissionStatus::NotAsked, true,
                  PermissionState::Denied},
        StateCase{"RefusedElsewhereButNeverAskedHere", PermissionType::Camera, PermissionStatus::Denied, false,
                  PermissionState::ShouldAsk},
        StateCase{"MicAskedAndRefused", PermissionType::Mic, PermissionStatus::Denied, true, PermissionState::Denied}),
    [](const auto& info) { return std::string(info.param.name); });

// Pins the single instance: repeated calls return the same operator, and the static object and the
// static permission component both belong to the game object that carries it.
TEST_F(PermissionTest, TheOperatorLivesOnItsOwnObjectWithTheAndroidRules) {
  QBPermissionOperator* op = QBPermissionOperator::Instance();
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(QBPermissionOperator::Instance(), op);
  EXPECT_EQ(op->gameObject()->name(), "PermissionObj");
  EXPECT_EQ(op->gameObject(), QBPermissionOperator::permissionObject.get());
  ASSERT_TRUE(QBPermissionOperator::qbPermission);
  // The holder has a more general type, so the cast is what shows that the Android rules were
  // chosen.
  EXPECT_NE(dynamic_cast<QBAndroidPermission*>(QBPermissionOperator::qbPermission.get()), nullptr);
  EXPECT_EQ(QBPermissionOperator::qbPermission->gameObject(), op->gameObject());
}

// Follows one refusal from start to end: no grant and no mark give ShouldAsk, the routine sends
// one request, the scripted answer refuses it, the mark is written, and the same check now gives
// Denied.
TEST_F(PermissionTest, AFirstRefusalIsAskedOnceAndStaysDenied) {
  const std::string storage = AndroidPermissionString::StorageWrite;
  fakes.permissions->SetStatus(storage, PermissionStatus::NotAsked);
  // The answer is scripted ahead because RunToEnd leaves no point in between at which to give it.
  fakes.permissions->SetAnswer(storage, false);
  QBPermissionOperator* op = QBPermissionOperator::Instance();
  ASSERT_EQ(op->CheckPermission(PermissionType::Storage), PermissionState::ShouldAsk);

  ASSERT_TRUE(RunToEnd(op->corPermissionRequest(PermissionType::Storage)));
  EXPECT_EQ(fakes.permissions->requests(), std::vector<std::string>{storage});
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("Storage"));
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Storage", -1), 0);
  EXPECT_EQ(op->CheckPermission(PermissionType::Storage), PermissionState::Denied);
  EXPECT_EQ(QBPermissionOperator::qbPermission.get()->GetComponent<QBAndroidPermission>()->p, storage);
}

// No status is set for the camera, so this relies on the fake reporting an unconfigured permission
// as granted. The routine then skips the platform request but still writes the mark, so a later
// withdrawal of the grant would read as Denied, not ShouldAsk.
TEST_F(PermissionTest, AGrantedPermissionIsNotAskedForAgainButIsMarked) {
  QBPermissionOperator* op = QBPermissionOperator::Instance();
  ASSERT_TRUE(RunToEnd(QBPermissionOperator::qbPermission->corRequestPermission(PermissionType::Camera)));
  EXPECT_TRUE(fakes.permissions->requests().empty());
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("Camera"));
  EXPECT_EQ(op->CheckPermission(PermissionType::Camera), PermissionState::Granted);
}

// Drives the routine by hand instead of through RunToEnd, because the focus has to change while
// the request is still running.
TEST_F(PermissionTest, TheRequestEndsOnlyOnceTheDialogHasClosedAndTheFocusIsBack) {
  const std::string mic = AndroidPermissionString::Mic;
  fakes.permissions->SetStatus(mic, PermissionStatus::NotAsked);
  QBPermissionOperator* op = QBPermissionOperator::Instance();
  engine::Component* caller = engine::GameObject::Create("caller")->AddComponent<engine::Component>();
  const double started = engine::Time::timeAsDouble();
  engine::RoutineHandle request = caller->StartRoutine(op->corPermissionRequest(PermissionType::Mic), "test");
  engine::Application::SetFocused(false);  // the system dialog is up
  // A whole second gives the fake ample time to answer, so the missing focus is what still holds
  // the routine.
  AdvanceSeconds(1.0);
  EXPECT_TRUE(request.IsRunning()) << "the answer is in, the focus is not";
  // The mark is written after the wait, not when the request is sent, so it must still be absent
  // here.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("Mic"));
  engine::Application::SetFocused(true);
  // A couple of frames are enough for the routine to notice the focus, write the mark and end.
  StepFrames(2);
  EXPECT_FALSE(request.IsRunning());
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("Mic"));
  EXPECT_GE(engine::Time::timeAsDouble() - started, 0.2);
}

// One row of the desktop check: the platform's status, the scripted reply, and what must be seen
// of the alert, the request and the callback.
struct CheckCase {
  const char* name;
  QBPermissionDefine kind;
  PermissionStatus platform;
  // The scripted reply; it matters only in rows where a request reaches the platform.
  bool userAllows;
  bool explains;                  // the camera's alert comes first
  std::optional<bool> result;     // nullopt: never answered
  bool asked;                     // a request reached the platform
};

// Adds real localized text to the fakes, since the camera's alert takes its message from the
// localization table.
class PermissionCheckTest : public PermissionTest, public ::testing::WithParamInterface<CheckCase> {
 protected:
  void SetUp() override {
    PermissionTest::SetUp();
    engine::Resources::SetRoots(DefaultAssetRoots());
    ASSERT_TRUE(engine::Localization::Load());
    // The language is fixed because the alert's title is compared with English text.
    engine::Localization::SetLanguage("en");
  }
  // Resources and localization are reached through static calls, so they are emptied here to keep
  // them out of later tests.
  void TearDown() override {
    engine::Localization::Clear();
    engine::Resources::Clear();
  }
};

TEST_P(PermissionCheckTest, TheDesktopChecksAsThePhoneDoes) {
  const CheckCase& c = GetParam();
  // A kind without an Android permission string leaves the fakes untouched, so the platform and
  // reply columns have no effect in its row.
  if (std::optional<std::string> p = AndroidPermissionOf(c.kind)) {
    fakes.permissions->SetStatus(*p, c.platform);
    fakes.permissions->SetAnswer(*p, c.userAllows);
  }
  QBDesktopApplication* desktop = QBDesktopApplication::Instance();
  // A list instead of a single bool, so that no answer, one answer and a repeated answer can be
  // told apart.
  std::vector<bool> answers;
  desktop->PermissionCheck(c.kind, [&](bool granted) { answers.push_back(granted); });
  StepFrames(2);
  if (c.explains) {
    ASSERT_EQ(fakes.dialogs->alerts().size(), 1u);
    const engine::AlertRecord& alert = fakes.dialogs->alerts()[0];
    EXPECT_EQ(alert.title, "Message");
    EXPECT_EQ(alert.message, engine::Localization::Get("camer_permission_denied"));
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(fakes.permissions->requests().empty()) << "asked only after the explanation";
    // Pressing OK is what lets the check go on to the platform request; the next two frames carry
    // the reply back to the callback.
    ASSERT_TRUE(fakes.dialogs->Press(0));
    StepFrames(2);
  } else {
    EXPECT_TRUE(fakes.dialogs->alerts().empty());
  }
  EXPECT_EQ(!fakes.permissions->requests().empty(), c.asked);
  if (c.result) {
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], *c.result);
  } else {
    EXPECT_TRUE(answers.empty());
  }
}

// A Denied status does not stop a new request: both rows that start with it expect one. The alert
// belongs to the camera alone and appears only when the grant is missing, as the granted camera
// row and the mic row show.
INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionCheckTest,
    ::testing::Values(
        CheckCase{"NotificationNeverAnswers", QBPermissionDefine::Notification, PermissionStatus::Granted, true, false,
                  std::nullopt, false},
        CheckCase{"NetworkNeedsNoAsking", QBPermissionDefine::Network, PermissionStatus::Granted, true, false, true,
                  false},
        CheckCase{"GrantedAnswersAtOnce", QBPermissionDefine::Camera, PermissionStatus::Granted, true, false, true,
                  false},
        CheckCase{"CameraExplainsThenAsks", QBPermissionDefine::Camera, PermissionStatus::NotAsked, true, true, true,
                  true},
        CheckCase{"CameraRefusedAfterTheExplanation", QBPermissionDefine::Camera, PermissionStatus::Denied, false, true,
                  false, true},
        CheckCase{"MicAsksWithoutExplanation", QBPermissionDefine::Mic, PermissionStatus::NotAsked, false, false,
                  false, true},
        CheckCase{"StorageReadAskedAgainAfterARefusal", QBPermissionDefine::StorageRead, PermissionStatus::Denied,
                  true, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// IsPermission only reports and asks for nothing. Kinds that are given no status here have fixed
// answers: true for Network and DeviceConnect, false for Notification.
TEST_F(PermissionTest, IsPermissionReportsThePlatformAndTheKindsWithoutAPermission) {
  fakes.permissions->SetStatus(AndroidPermissionString::Camera, PermissionStatus::Denied);
  fakes.permissions->SetStatus(AndroidPermissionString::StorageWrite, PermissionStatus::Granted);
  QBDesktopApplication* desktop = QBDesktopApplication::Instance();
  struct Case {
    QBPermissionDefine kind;
    bool granted;
  };
  const Case cases[] = {{QBPermissionDefine::Camera, false},        {QBPermissionDefine::StorageWrite, true},
                        {QBPermissionDefine::Notification, false},  {QBPermissionDefine::DeviceConnect, true},
                        {QBPermissionDefine::Network, true},
                        {static_cast<QBPermissionDefine>(3), false}};  // two kinds at once is no one permission
  for (const Case& c : cases) EXPECT_EQ(desktop->IsPermission(c.kind), c.granted) << PermissionDefineName(c.kind);
}

// Eight calls must leave exactly two requests, in loop order, so the iOS variant adds nothing to
// the Android list. The camera counts as granted by the fake's default, yet it is requested, so
// announcing does not look at the current status first.
TEST_F(PermissionTest, AnnouncingRequestsOnlyTheKindsWithAnAndroidPermission) {
  for (QBPermissionDefine kind : {QBPermissionDefine::Camera, QBPermissionDefine::Notification,
                                  QBPermissionDefine::StorageRead, QBPermissionDefine::Network}) {
    QBPermissionAnnounceManager::RequestPermissionAndroid(kind);
    QBPermissionAnnounceManager::RequestPermissionIOS(kind);
  }
  EXPECT_EQ(fakes.permissions->requests(),
            (std::vector<std::string>{AndroidPermissionString::Camera, AndroidPermissionString::StorageRead}));
}

}  // namespace
}  // namespace Quorbel::Util
