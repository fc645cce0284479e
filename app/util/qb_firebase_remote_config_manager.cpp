/*
 * Puts the app's default into the platform's remote values, starts the fetch that may replace it,
 * and passes typed reads straight through. Nothing is cached here, so a read after activation can
 * differ from one before it.
 */
#include "app/util/qb_firebase_remote_config_manager.h"

#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace Quorbel::Util {
namespace {
const char* TrueFalse(bool b) { return b ? "True" : "False"; }
}  // namespace

void QBFirebaseRemoteConfigManager::SetDefaultConfig() {
  engine::Platform::RemoteConfig().Values().SetDefault(kInterstitialFrequency, kInterstitialFrequencyDefault);
}

void QBFirebaseRemoteConfigManager::FetchDataAsync() {
  engine::Platform::RemoteConfig().Fetch([](const engine::RemoteFetchResult& result) {
    engine::Log::Info(engine::Format("FetchAsync::IsCompleted:{0} IsCanceled:{1} IsFaulted:{2}",
                                     {TrueFalse(result.completed), TrueFalse(result.canceled),
                                      TrueFalse(result.faulted)}));
    // Runs whatever the three flags say, because no branch looks at them; the log line above is
    // the only trace this code leaves of how the fetch ended.
    engine::Platform::RemoteConfig().Activate();
  });
}

std::int64_t QBFirebaseRemoteConfigManager::GetIntValue(const std::string& key) {
  return engine::Platform::RemoteConfig().GetInt(key);
}

std::string QBFirebaseRemoteConfigManager::GetStringValue(const std::string& key) {
  return engine::Platform::RemoteConfig().GetString(key);
}

bool QBFirebaseRemoteConfigManager::GetBooleanValue(const std::string& key) {
  return engine::Platform::RemoteConfig().GetBool(key);
}

}  // namespace Quorbel::Util
