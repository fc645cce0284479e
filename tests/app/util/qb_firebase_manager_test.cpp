/*
 * Checks which analytics events and screen views reach the service, and how the services are
 * connected at start. The event tests send through the manager and read what the fake analytics
 * recorded and what was logged. The store tests first write a settings record and choose a
 * platform, because the two together decide whether anything is sent. The start tests let the
 * dependency check succeed or fail, step frames until its answer has been handled, then look at
 * the remote config values, the messages and the launch links.
 */
#include "app/util/qb_firebase_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/util/qb_project_app_settings.h"
#include "app/util/qb_setting_app_infomation.h"
#include "engine/core/application.h"
#include "engine/data/resources.h"
#include "app/util/qb_fcm_topics_register.h"
#include "app/util/qb_firebase_dynamic_link_reciver.h"
#include "app/util/qb_firebase_remote_config_manager.h"
#include "engine/platform/fake/fake_analytics.h"
#include "engine/platform/fake/fake_launch_links.h"
#include "engine/platform/fake/fake_messaging.h"
#include "engine/platform/fake/fake_remote_config.h"
#include "engine/platform/platform.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

class FirebaseManagerTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override { analytics = engine::Platform::InstallForTests(&engine()).analytics; }
  // UseStore() points the resource roots at this test's own data folder, so they are cleared
  // before the next test.
  void TearDown() override { engine::Resources::Clear(); }

  /// A settings record naming the Android store.
  void UseStore(const std::string& store) {
    const std::filesystem::path assets = harness.dataDir() / "assets";
    std::filesystem::create_directories(assets);
    std::ofstream(assets / "QBSettingAppInfo.json") << R"({"AndroidPlatform": ")" << store << R"("})";
    // The file is written and the loader and roots are set before Reload(), which needs all three
    // in place to pick up the new store name.
    QBProjectAppSettings::RegisterLoader();
    engine::Resources::SetRoots({assets.string()});
    QBSettingAppInfomation::Reload();
  }

  engine::FakeAnalytics* analytics = nullptr;
};

// There is one log line for each parameter, and both the sent list and the log lines keep the
// order in which the parameters were given.
TEST_F(FirebaseManagerTest, ParametersGoOutInOrderAndEachIsLogged) {
  QBFirebaseManager::SendEventLog("video_tap", QBFirebaseManager::Params{{"type", "sea"}, {"type_lang", "ko"}});
  ASSERT_EQ(analytics->events.size(), 1u);
  EXPECT_EQ(analytics->events[0].name, "video_tap");
  EXPECT_EQ(analytics->events[0].params, (engine::AnalyticsParams{{"type", "sea"}, {"type_lang", "ko"}}));
  const auto& lines = log().Lines();
  auto first = std::find(lines.begin(), lines.end(), "[Firebase] event : video_tap / type / sea");
  auto second = std::find(lines.begin(), lines.end(), "[Firebase] event : video_tap / type_lang / ko");
  ASSERT_NE(first, lines.end());
  ASSERT_NE(second, lines.end());
  EXPECT_LT(first, second);
}

TEST_F(FirebaseManagerTest, AnEventWithoutParametersIsSentBare) {
  QBFirebaseManager::SendEventLog("main_first_enter");
  // Passing nullptr has the same result as leaving the parameters out: the event is sent with an
  // empty list and, having no parameter, writes no event line to the log.
  QBFirebaseManager::SendEventLog("info_tap", nullptr);
  ASSERT_EQ(analytics->events.size(), 2u);
  EXPECT_TRUE(analytics->events[0].params.empty());
  EXPECT_EQ(analytics->events[1].name, "info_tap");
  EXPECT_FALSE(log().Contains("[Firebase] event :"));
}

// A build is described by its platform and the store named in its settings; `sent` tells whether
// events, screen views and log lines are expected.
struct StoreCase {
  const char* name;
  engine::RuntimePlatform platform;
  const char* store;
  bool sent;
};

class StoreSilenceTest : public FirebaseManagerTest, public ::testing::WithParamInterface<StoreCase> {};

// Neither condition is enough alone: Android with "Google" sends, and so does the desktop player
// with "Amazon" in its record. When the build is silent, the log line is missing too, not just the
// event.
TEST_P(StoreSilenceTest, OnlyTheAmazonBuildOnAndroidStaysSilent) {
  UseStore(GetParam().store);
  engine::Application::SetPlatform(GetParam().platform);
  QBFirebaseManager::SendEventLog("game_tap", QBFirebaseManager::Params{{"type", "bread"}});
  QBFirebaseManager::SetScreenView("game_bread");
  EXPECT_EQ(analytics->events.size(), GetParam().sent ? 1u : 0u);
  EXPECT_EQ(analytics->screens.size(), GetParam().sent ? 1u : 0u);
  EXPECT_EQ(log().Contains("[Firebase] event : game_tap / type / bread"), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(Builds, StoreSilenceTest,
                         ::testing::Values(StoreCase{"AndroidAmazon", engine::RuntimePlatform::Android, "Amazon", false},
                                           StoreCase{"AndroidGoogle", engine::RuntimePlatform::Android, "Google", true},
                                           StoreCase{"DesktopAmazonRecord", engine::RuntimePlatform::LinuxPlayer,
                                                     "Amazon", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirebaseManagerTest, InitRuntimeConnectsTheServicesWhenTheyAreThere) {
  // SetUp() keeps only the analytics fake, and this test also needs the messaging one, so it
  // installs the fakes again and holds on to the whole set.
  engine::FakePlatform fakes = engine::Platform::InstallForTests(&engine());
  QBFirebaseManager::InitRuntime();
  EXPECT_TRUE(log().Contains("Firebase init"));
  EXPECT_FALSE(QBFirebaseManager::firebaseApp()) << "the check answers on a later frame";
  StepFrames(3);
  EXPECT_TRUE(QBFirebaseManager::firebaseApp());
  // The value 3 also comes back from the defaults when no fetch has run, so it is the FetchAsync
  // line in the log that shows the fetch was completed.
  EXPECT_EQ(QBFirebaseRemoteConfigManager::GetIntValue("interstitial_frequency"), 3);
  EXPECT_TRUE(log().Contains("FetchAsync::IsCompleted:True IsCanceled:False IsFaulted:False"));
  // The handlers are attached: a message is logged, a delivered link is kept.
  fakes.messaging->Receive(engine::PushMessage{"sender-7", {}});
  // The link is delivered after the dependency check has been answered, and the frames that follow
  // give the handlers time to run.
  engine::Platform::LaunchLinks().Deliver("tideletplay://open?x=1");
  StepFrames(3);
  EXPECT_TRUE(log().Contains("Received a new message from: sender-7"));
  EXPECT_TRUE(QBFirebaseDynamicLinkReciver::IsRecivedDynamicLink());
  EXPECT_EQ(QBFirebaseDynamicLinkReciver::GetDynamicURLString(), "tideletplay://open?x=1");
}

TEST_F(FirebaseManagerTest, MissingDependenciesAreLoggedAndTheDefaultsStillAnswer) {
  // Replaces the check with one that answers at once with a failure status. The app then stays
  // unset and no fetch is started.
  QBFirebaseManager::SetDependencyCheck([](auto answer) { answer("UnavailableMissing"); });
  QBFirebaseManager::InitRuntime();
  StepFrames(2);
  EXPECT_FALSE(QBFirebaseManager::firebaseApp());
  EXPECT_TRUE(log().Contains("Could not resolve all Firebase dependencies: UnavailableMissing"));
  EXPECT_FALSE(log().Contains("FetchAsync::"));
  // A key with a default still gives its value without the services, while an unknown key gives 0,
  // an empty string or false according to the type asked for.
  EXPECT_EQ(QBFirebaseRemoteConfigManager::GetIntValue("interstitial_frequency"), 3);
  EXPECT_EQ(QBFirebaseRemoteConfigManager::GetIntValue("no_such_key"), 0);
  EXPECT_EQ(QBFirebaseRemoteConfigManager::GetStringValue("no_such_key"), "");
  EXPECT_FALSE(QBFirebaseRemoteConfigManager::GetBooleanValue("no_such_key"));
}

}  // namespace
}  // namespace Quorbel::Util
