/*
 * Checks that signing values are read from environment variables, that an empty variable counts as
 * missing, and that the status log says only whether each is set.
 */
#include "app/util/qb_project_setting_config.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/engine_harness.h"

namespace Quorbel::Util {
namespace {

class SigningConfigTest : public engine::testing::EngineTest {
 protected:
  // Clears the variables so that values from the machine running the tests cannot change the
  // result.
  void SetUp() override {
    for (const char* name : {QBProjectSettingConfig::kKeystorePassVar, QBProjectSettingConfig::kKeyAliasNameVar,
                             QBProjectSettingConfig::kAmazonKeyAliasPassVar})
      unsetenv(name);
  }
  // The environment belongs to the whole process, so it is cleared again for later tests.
  void TearDown() override { SetUp(); }
};

TEST_F(SigningConfigTest, ValuesComeFromTheEnvironmentAndAreNeverShown) {
  const std::string secret = "k3y-st0re-Pa55";
  setenv(QBProjectSettingConfig::kKeystorePassVar, secret.c_str(), 1);
  setenv(QBProjectSettingConfig::kKeyAliasNameVar, "", 1);  // empty counts as unset
  setenv(QBProjectSettingConfig::kAmazonKeyAliasPassVar, "amazon-alias-secret", 1);

  EXPECT_EQ(QBProjectSettingConfig::GoogleKeystorePass(), secret);
  EXPECT_EQ(QBProjectSettingConfig::GoogleKeyAliasName(), std::nullopt);
  EXPECT_EQ(QBProjectSettingConfig::AmazonKeyAliasPass(), "amazon-alias-secret");

  QBProjectSettingConfig::LogStatus();
  EXPECT_TRUE(log().Contains("TIDELET_KEYSTORE_PASS: set"));
  EXPECT_TRUE(log().Contains("TIDELET_KEYALIAS_NAME: not set"));
  EXPECT_TRUE(log().Contains("TIDELET_AMAZON_KEYALIAS_PASS: set"));
  // Searches every captured line, not just the status lines, so a value printed by a getter would
  // be caught too.
  for (const std::string& line : log().Lines()) {
    EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_EQ(line.find("amazon-alias-secret"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace Quorbel::Util
