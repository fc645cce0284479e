// Values tuned from outside the app (the platform's remote values), read with
// their defaults. Until a fetch has been activated the defaults answer.
#pragma once

#include <cstdint>
#include <string>

namespace Quorbel::Util {

class QBFirebaseRemoteConfigManager {
 public:
  static constexpr const char* kInterstitialFrequency = "interstitial_frequency";
  static constexpr std::int64_t kInterstitialFrequencyDefault = 3;

  /// {"interstitial_frequency": 3}.
  static void SetDefaultConfig();
  /// Fetches new values; when the fetch ends, in whatever state, logs
  /// "FetchAsync::IsCompleted:<b> IsCanceled:<b> IsFaulted:<b>" and activates.
  static void FetchDataAsync();

  /// 0, "" or false when the key cannot be read.
  static std::int64_t GetIntValue(const std::string& key);
  static std::string GetStringValue(const std::string& key);
  static bool GetBooleanValue(const std::string& key);
};

}  // namespace Quorbel::Util
