#include "app/util/time_checker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/util/qb_log_sender.h"
#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/server_settings.h"
#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/player_prefs.h"
#include "engine/data/resources.h"
#include "engine/net/web_request_system.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

namespace fs = std::filesystem;

const fs::path kShippedRecord = fs::path(__FILE__).parent_path() / "../../../assets/QBSettingAppInfo.json";

class PollRequests : public engine::System {
 public:
  void Input() override { engine::WebRequestSystem::Instance().Poll(); }
};

// The collector is a port nothing listens on: every event the keeper sends
// fails at once and lands in the failed-event file, where the test reads it.
class TimeCheckerTest : public engine::testing::EngineTest {
 protected:
  PollRequests poll;

  void SetUp() override {
    const fs::path assets = harness.dataDir() / "assets";
    fs::create_directories(assets);
    fs::copy_file(kShippedRecord, assets / "QBSettingAppInfo.json");
    QBProjectAppSettings::RegisterLoader();
    engine::Resources::SetRoots({assets.string()});
    ServerSettings::CommandLine flags;
    flags.server = "http://127.0.0.1:1";
    ServerSettings::SetCommandLine(flags);
    QBLogSender::SetPlatformFacts([] { return QBLogSender::PlatformFacts{"6.1.0", "device-1", "Test"}; });
    engine().AddSystem(&poll);
  }
  void TearDown() override {
    engine().RemoveSystem(&poll);
    engine::Resources::Clear();
  }

  // Frames until no request is in flight and the keeper's routines are done.
  void Settle() {
    for (int i = 0; i < 600; ++i) {
      StepFrames(1);
      engine::WebRequestSystem::Instance().WaitAndPoll(5);
      TimeChecker* keeper = TimeChecker::Instance();
      if (engine::WebRequestSystem::Instance().ActiveCount() == 0 && keeper->RunningRoutineCount() == 0) return;
    }
    ADD_FAILURE() << "the keeper's send did not end";
  }

  // The focus change as the runtime delivers it: to every active component.
  void Focus(bool focused) {
    engine::Application::SetFocused(focused);
    engine::World::Current()->ForEachActive([focused](engine::Component& c) { c.OnApplicationFocus(focused); });
  }

  // Runs frames up to `seconds` since the start on the engine's clock.
  void AdvanceTo(double seconds) { AdvanceSeconds(seconds - engine::Time::realtimeSinceStartup()); }
};

struct TtsCase {
  float stored;
  bool sent;
  long long stime;
  float storedAfter;
  const char* logLine;
};

class TimeCheckerTtsTest : public TimeCheckerTest, public ::testing::WithParamInterface<TtsCase> {};

TEST_P(TimeCheckerTtsTest, TheLastRunsTimeIsReportedOnceWhenOverASecond) {
  const TtsCase& c = GetParam();
  TimeChecker::SetSavedTime(c.stored);
  ASSERT_NE(TimeChecker::Instance(), nullptr);
  Settle();
  EXPECT_TRUE(log().Contains(c.logLine));
  EXPECT_FLOAT_EQ(TimeChecker::savedTime(), c.storedAfter);
  engine::PlayerPrefs::Close();  // written at once, not at some later frame
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat(TimeChecker::timeKey), c.storedAfter);
  std::vector<QBEventLog> sent = QBLogSender::ReadFailedEvents();
  if (c.sent) {
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "tts");
    EXPECT_EQ(sent[0].data, (EventData{{"stime", c.stime}}));
  } else {
    EXPECT_TRUE(sent.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(StoredValues, TimeCheckerTtsTest,
                         ::testing::Values(TtsCase{0.9f, false, 0, 0.9f, "last tts : 0.9"},
                                           TtsCase{1.0f, false, 0, 1.0f, "last tts : 1"},
                                           TtsCase{61.7f, true, 61, 0.0f, "last tts : 61.7"},
                                           TtsCase{0.0f, false, 0, 0.0f, "last tts : 0"},
                                           // A stored time no whole number holds is dropped, not
                                           // posted as -9223372036854775808.
                                           TtsCase{1e30f, false, 0, 0.0f, "last tts 1e+30 is out of range; not sent"}));

struct FocusStep {
  double at;  // seconds since the start of the run
  bool focused;
};
struct FocusCase {
  std::vector<FocusStep> steps;
  float expected;
  double quitAt = -1;  // the app quits then (the engine's quit hooks), or not at all
};

class TimeCheckerFocusTest : public TimeCheckerTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(TimeCheckerFocusTest, TheStoredTimeLeavesOutThePeriodsWithoutFocus) {
  ASSERT_NE(TimeChecker::Instance(), nullptr);
  for (const FocusStep& step : GetParam().steps) {
    AdvanceTo(step.at);
    Focus(step.focused);
  }
  if (GetParam().quitAt >= 0) {
    AdvanceTo(GetParam().quitAt);
    TimeChecker::Instance()->OnApplicationQuit();
  }
  EXPECT_NEAR(TimeChecker::savedTime(), GetParam().expected, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TimeCheckerFocusTest,
    ::testing::Values(FocusCase{{{100, false}, {130, true}, {200, false}}, 170.0f},
                      FocusCase{{{50, false}}, 50.0f},
                      FocusCase{{{10, true}, {60, false}}, 60.0f},  // a gain before any loss counts nothing
                      FocusCase{{{20, false}, {25, true}, {40, false}, {70, true}, {90, false}}, 55.0f},
                      // A desktop run ends by quitting, mostly without losing focus first.
                      FocusCase{{}, 42.0f, 42},
                      FocusCase{{{100, false}, {130, true}}, 170.0f, 200},
                      FocusCase{{{50, false}}, 50.0f, 80}));  // quit while in the background: nothing more

TEST_F(TimeCheckerTest, TheFirstCompletedSendMakesTheKeeper) {
  engine::Component* owner = engine::GameObject::Create("caller")->AddComponent<engine::Component>();
  engine::RoutineHandle send = owner->StartRoutine(QBLogSender::SendEventLog("start_app", EventData{{"pu", "y"}}));
  EXPECT_EQ(engine::GameObject::Find("TimeChecker"), nullptr);
  for (int i = 0; i < 600 && send.IsRunning(); ++i) {
    StepFrames(1);
    engine::WebRequestSystem::Instance().WaitAndPoll(5);
  }
  ASSERT_FALSE(send.IsRunning());
  engine::GameObject* keeper = engine::GameObject::Find("TimeChecker");
  ASSERT_NE(keeper, nullptr);
  EXPECT_EQ(keeper->GetComponent<TimeChecker>(), TimeChecker::Instance());
}

}  // namespace
}  // namespace Quorbel::Util
