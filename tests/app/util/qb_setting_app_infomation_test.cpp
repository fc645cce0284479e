#include "app/util/qb_setting_app_infomation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "app/util/server_settings.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/screen.h"
#include "engine/data/resources.h"
#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

namespace fs = std::filesystem;
using engine::RuntimePlatform;

const fs::path kShippedRecord = fs::path(__FILE__).parent_path() / "../../../assets/QBSettingAppInfo.json";

class AppInfoTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    for (const char* name : {"TIDELET_SERVER", "TIDELET_CONTENT_SERVER", "TIDELET_TEST_SERVER", "TIDELET_TEST_MODE"})
      unsetenv(name);
    QBProjectAppSettings::RegisterLoader();
    engine::Resources::SetRoots({(harness.dataDir() / "assets").string()});
  }
  void TearDown() override { engine::Resources::Clear(); }

  // The shipped record with some keys changed, as the built-in resource.
  void UseRecord(const nlohmann::json& changes = nlohmann::json::object()) {
    std::ifstream in(kShippedRecord);
    nlohmann::json record = nlohmann::json::parse(in);
    record.update(changes);
    fs::create_directories(harness.dataDir() / "assets");
    std::ofstream(harness.dataDir() / "assets" / "QBSettingAppInfo.json") << record.dump(2);
    engine::Resources::Refresh();
    engine::Resources::UnloadUnusedAssets();  // the record read before is cached
    QBSettingAppInfomation::Reload();
  }
};

TEST_F(AppInfoTest, TheShippedRecordNamesThisAppAndHttpsServers) {
  std::string error;
  std::ifstream in(kShippedRecord);
  std::stringstream text;
  text << in.rdbuf();
  std::optional<QBProjectAppSettings> record = QBProjectAppSettings::FromJson(text.str(), error);
  ASSERT_TRUE(record) << error;
  EXPECT_EQ(record->AppName, "Tidelet Play");
  EXPECT_EQ(record->appId_googlemarket, "net.quorbel.tideletplay");
  EXPECT_EQ(record->appId_appstore, "net.quorbel.tideletplay");
  EXPECT_EQ(record->AndroidPlatform, AndroidPlatform::Google);
  EXPECT_FALSE(record->MuteEventLog);
  EXPECT_FALSE(record->allowInsecureHttp);
  for (const std::string* url : {&record->patcherServerUrl, &record->patcherTestServerUrl, &record->eventLogUrl,
                                 &record->pushServerUrl, &record->moreAppsUrl_googlemarket, &record->moreAppsUrl_amazon})
    EXPECT_EQ(url->rfind("https://", 0), 0u) << *url;
  EXPECT_TRUE(record->patcherServerUrl.ends_with("/app/version"));
  EXPECT_TRUE(record->patcherTestServerUrl.ends_with("/version"));
  EXPECT_TRUE(record->eventLogUrl.ends_with("/q.php"));
}

TEST_F(AppInfoTest, ARecordWithAKeyOfTheWrongTypeIsRefused) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {R"({"MuteEventLog": "true"})", "\"MuteEventLog\" must be true or false"},
      {R"({"appId_amazon": 12})", "\"appId_amazon\" must be a string"},
      {R"({"AndroidPlatform": "Huawei"})", "\"AndroidPlatform\" must be"},
      {R"({"AndroidPlatform": 2})", "\"AndroidPlatform\" must be"},
      {R"([1, 2])", "not a JSON object"},
      {R"({"AppName": )", "not a JSON object"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(QBProjectAppSettings::FromJson(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
  std::string error;
  std::optional<QBProjectAppSettings> numbered = QBProjectAppSettings::FromJson(R"({"AndroidPlatform": 1})", error);
  ASSERT_TRUE(numbered) << error;
  EXPECT_EQ(numbered->AndroidPlatform, AndroidPlatform::Amazon);
  EXPECT_TRUE(numbered->RequireInternet);  // keys left out keep their values on construction
}

TEST_F(AppInfoTest, DeviceTypeFollowsTheScreenRule) {
  struct Case {
    int width, height;
    DeviceType expected;
  };
  const Case cases[] = {
      {1000, 600, DeviceType::Phone},    // narrow: a phone whatever the ratio
      {600, 1000, DeviceType::Phone},
      {1280, 800, DeviceType::Tablet},   // 1.6
      {2560, 1600, DeviceType::Tablet},  // 1.6
      {2048, 1536, DeviceType::Tablet},  // 1.333
      {2400, 1080, DeviceType::Phone},   // 2.22
      {1920, 1080, DeviceType::Phone},   // 1.778
      {1600, 990, DeviceType::Tablet},   // 1.61616 just under the bound
      {1601, 990, DeviceType::Phone},    // 1.61717 just over
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceTypeForScreen(c.width, c.height), c.expected) << c.width << " x " << c.height;
  }
}

TEST_F(AppInfoTest, TheDeviceTypeIsDecidedOnceAndKeptWhenTheScreenTurns) {
  engine::Screen::SetSize(1280, 800);
  EXPECT_EQ(QBSettingAppInfomation::GetdeviceType(), DeviceType::Tablet);
  engine::Screen::SetSize(800, 1280);  // portrait: width 800 alone would make a phone
  EXPECT_EQ(QBSettingAppInfomation::GetdeviceType(), DeviceType::Tablet);
  engine::Screen::SetSize(2400, 1080);
  EXPECT_EQ(QBSettingAppInfomation::GetdeviceType(), DeviceType::Tablet);
}

TEST_F(AppInfoTest, IdsFollowThePlatformAndTheAndroidStore) {
  struct Case {
    RuntimePlatform platform;
    const char* store;
    const char* appId;
    const char* storeId;
  };
  const Case cases[] = {
      {RuntimePlatform::Android, "Amazon", "net.quorbel.tideletplay.amazon", "B0TDLTPLY1"},
      {RuntimePlatform::Android, "Google", "net.quorbel.tideletplay", "net.quorbel.tideletplay"},
      {RuntimePlatform::LinuxPlayer, "Amazon", "net.quorbel.tideletplay", "6470000001"},  // not Android: App Store ids
      {RuntimePlatform::IPhonePlayer, "Google", "net.quorbel.tideletplay", "6470000001"},
  };
  for (const Case& c : cases) {
    UseRecord({{"AndroidPlatform", c.store}});
    engine::Application::SetPlatform(c.platform);
    EXPECT_EQ(QBSettingAppInfomation::GetAppId(), c.appId) << c.store;
    EXPECT_EQ(QBSettingAppInfomation::GetstoreId(), c.storeId) << c.store;
    EXPECT_EQ(AndroidPlatformName(QBSettingAppInfomation::GetCurrentAndroidPlatform()), c.store);
  }
}

TEST_F(AppInfoTest, TheMoreAppsAddressIsTheAndroidStoresOne) {
  UseRecord({{"AndroidPlatform", "Amazon"}});
  EXPECT_TRUE(QBSettingAppInfomation::GetMoreAppsUrl().ends_with("/moreapps/amazon/version.json"));
  UseRecord({{"AndroidPlatform", "Google"}});
  EXPECT_TRUE(QBSettingAppInfomation::GetMoreAppsUrl().ends_with("/moreapps/googlemarket/version.json"));
}

TEST_F(AppInfoTest, VersionRecordAddressForPhoneTabletAndTestMode) {
  enum class Mode { Production, Test, Throws };
  struct Case {
    int width, height;
    Mode mode;
    const char* expected;
  };
  const Case cases[] = {
      {2400, 1080, Mode::Production, "https://content.quorbel.example/app/version/net.quorbel.tideletplay_phone"},
      {2048, 1536, Mode::Production, "https://content.quorbel.example/app/version/net.quorbel.tideletplay_tablet"},
      {2048, 1536, Mode::Test, "https://test.quorbel.example/version/net.quorbel.tideletplay_tablet"},
      {1000, 600, Mode::Test, "https://test.quorbel.example/version/net.quorbel.tideletplay_phone"},
      {2400, 1080, Mode::Throws, "https://test.quorbel.example/version/net.quorbel.tideletplay_phone"},
  };
  UseRecord();
  for (const Case& c : cases) {
    engine::ClassState::ResetAll();  // the device type is decided once per process
    engine::Screen::SetSize(c.width, c.height);
    log().Clear();
    QBSettingAppInfomation::SetTestModeQuery([mode = c.mode]() -> bool {
      if (mode == Mode::Throws) throw std::runtime_error("no test-mode switch");
      return mode == Mode::Test;
    });
    EXPECT_EQ(QBSettingAppInfomation::patcherUrl(), "");
    EXPECT_EQ(QBSettingAppInfomation::GetPatcherUrl(), c.expected);
    EXPECT_EQ(QBSettingAppInfomation::patcherUrl(), c.expected);
    EXPECT_EQ(log().Contains("QBApplication exception : no test-mode switch"), c.mode == Mode::Throws) << c.expected;
  }
}

TEST_F(AppInfoTest, TestModeDefaultsToTheSettingAndTheEnvironment) {
  UseRecord();
  engine::Screen::SetSize(2400, 1080);
  unsetenv("TIDELET_TEST_MODE");
  EXPECT_TRUE(QBSettingAppInfomation::GetPatcherUrl().starts_with("https://content.quorbel.example/app/version/"));
  setenv("TIDELET_TEST_MODE", "1", 1);
  EXPECT_TRUE(QBSettingAppInfomation::GetPatcherUrl().starts_with("https://test.quorbel.example/version/"));
  unsetenv("TIDELET_TEST_MODE");
  ServerSettings::CommandLine flags;
  flags.testMode = true;
  ServerSettings::SetCommandLine(flags);
  EXPECT_TRUE(QBSettingAppInfomation::GetPatcherUrl().starts_with("https://test.quorbel.example/version/"));
}

TEST_F(AppInfoTest, AMissingRecordIsLoggedAndLeavesEmptyIdsInsteadOfACrash) {
  engine::Application::SetPlatform(RuntimePlatform::Android);
  engine::Screen::SetSize(2400, 1080);
  EXPECT_EQ(QBSettingAppInfomation::GetAppId(), "");
  EXPECT_EQ(QBSettingAppInfomation::GetstoreId(), "");
  EXPECT_EQ(QBSettingAppInfomation::GetPatcherUrl(), "/_phone");
  EXPECT_EQ(log().Count("no settings record \"QBSettingAppInfo\""), 1);
}

}  // namespace
}  // namespace Quorbel::Util
