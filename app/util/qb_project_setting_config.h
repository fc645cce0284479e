// The signing values of the store builds: the App Store team id, and for the
// Google Play and Amazon builds the key store's password, the key alias and
// its password. They are secrets of the maker and never live in the
// repository: each is read from the environment of the build that signs, and
// nothing here writes a value anywhere. The app does not need them to run.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Quorbel::Util {

class QBProjectSettingConfig {
 public:
  // The environment variables, one per value.
  static constexpr const char* kAppStoreTeamIdVar = "TIDELET_APPSTORE_TEAM_ID";
  static constexpr const char* kKeystorePassVar = "TIDELET_KEYSTORE_PASS";
  static constexpr const char* kKeyAliasNameVar = "TIDELET_KEYALIAS_NAME";
  static constexpr const char* kKeyAliasPassVar = "TIDELET_KEYALIAS_PASS";
  static constexpr const char* kAmazonKeystorePassVar = "TIDELET_AMAZON_KEYSTORE_PASS";
  static constexpr const char* kAmazonKeyAliasNameVar = "TIDELET_AMAZON_KEYALIAS_NAME";
  static constexpr const char* kAmazonKeyAliasPassVar = "TIDELET_AMAZON_KEYALIAS_PASS";

  /// Each value, or nullopt when its variable is unset or empty.
  static std::optional<std::string> AppStoreTeamId();
  static std::optional<std::string> GoogleKeystorePass();
  static std::optional<std::string> GoogleKeyAliasName();
  static std::optional<std::string> GoogleKeyAliasPass();
  static std::optional<std::string> AmazonKeystorePass();
  static std::optional<std::string> AmazonKeyAliasName();
  static std::optional<std::string> AmazonKeyAliasPass();

  /// One line per value saying only whether it is set ("TIDELET_KEYSTORE_PASS: set").
  static std::vector<std::string> Describe();
  /// Logs Describe() at info level.
  static void LogStatus();
};

}  // namespace Quorbel::Util
