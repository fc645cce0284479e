/*
 * Looks up the signing values in the environment at each call and reports which are present.
 * Read() is the single way in: the getters pass it one variable name each, and Describe() runs it
 * over kAll. No value is kept here between calls.
 */
#include "app/util/qb_project_setting_config.h"

#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace Quorbel::Util {
namespace {

std::optional<std::string> Read(const char* variable) {
  std::string value = engine::Platform::Environment(variable);
  // Callers cannot tell unset from empty, and a returned value has at least one character.
  if (value.empty()) return std::nullopt;
  return value;
}

// Describe() reports in this order; a new variable has to be added here as well or the report
// leaves it out.
constexpr const char* kAll[] = {
    QBProjectSettingConfig::kAppStoreTeamIdVar,     QBProjectSettingConfig::kKeystorePassVar,
    QBProjectSettingConfig::kKeyAliasNameVar,       QBProjectSettingConfig::kKeyAliasPassVar,
    QBProjectSettingConfig::kAmazonKeystorePassVar, QBProjectSettingConfig::kAmazonKeyAliasNameVar,
    QBProjectSettingConfig::kAmazonKeyAliasPassVar,
};

}  // namespace

std::optional<std::string> QBProjectSettingConfig::AppStoreTeamId() { return Read(kAppStoreTeamIdVar); }
std::optional<std::string> QBProjectSettingConfig::GoogleKeystorePass() { return Read(kKeystorePassVar); }
std::optional<std::string> QBProjectSettingConfig::GoogleKeyAliasName() { return Read(kKeyAliasNameVar); }
std::optional<std::string> QBProjectSettingConfig::GoogleKeyAliasPass() { return Read(kKeyAliasPassVar); }
std::optional<std::string> QBProjectSettingConfig::AmazonKeystorePass() { return Read(kAmazonKeystorePassVar); }
std::optional<std::string> QBProjectSettingConfig::AmazonKeyAliasName() { return Read(kAmazonKeyAliasNameVar); }
std::optional<std::string> QBProjectSettingConfig::AmazonKeyAliasPass() { return Read(kAmazonKeyAliasPassVar); }

std::vector<std::string> QBProjectSettingConfig::Describe() {
  std::vector<std::string> lines;
  // Only the presence of the value is used; the value itself must stay out of the line, because
  // LogStatus() writes it to the log.
  for (const char* variable : kAll) lines.push_back(std::string(variable) + (Read(variable) ? ": set" : ": not set"));
  return lines;
}

void QBProjectSettingConfig::LogStatus() {
  for (const std::string& line : Describe()) engine::Log::Info("QBProjectSettingConfig: " + line);
}

}  // namespace Quorbel::Util
