// Remote values: settings tuned from outside the app, read with defaults.
// Fetching gets new values without using them; activating makes the fetched
// values current. Until then the defaults answer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct RemoteFetchResult {
  bool completed = false;
  bool canceled = false;
  bool faulted = false;
  std::string error;
};

/// Defaults, fetched and active values, as text (the service keeps every value as
/// text and converts on reading). Shared by the implementations.
class RemoteValues {
 public:
  void SetDefault(const std::string& key, std::string value) { defaults_[key] = std::move(value); }
  void SetDefault(const std::string& key, int64_t value) { defaults_[key] = std::to_string(value); }
  void SetDefault(const std::string& key, bool value) { defaults_[key] = value ? "true" : "false"; }
  void SetDefault(const std::string& key, const char* value) { defaults_[key] = value; }
  void SetFetched(std::map<std::string, std::string> values) { fetched_ = std::move(values), hasFetched_ = true; }
  /// Makes the fetched values current; false when nothing new was fetched.
  bool Activate();

  /// The current text of a key: active value, else default; nullopt when neither.
  std::optional<std::string> Text(const std::string& key) const;
  /// The key as a whole signed 64-bit number; 0 when missing or not a number.
  int64_t Int(const std::string& key) const;
  /// The key's text; empty when missing.
  std::string String(const std::string& key) const;
  /// "true", "1", "yes", "on", "t", "y" are true and "false", "0", "no", "off", "f", "n", "" false
  /// (any case); anything else, or a missing key, is false.
  bool Bool(const std::string& key) const;

 private:
  std::map<std::string, std::string> defaults_;
  std::map<std::string, std::string> fetched_;
  std::map<std::string, std::string> active_;
  bool hasFetched_ = false;
};

class IRemoteConfig {
 public:
  using FetchDone = std::function<void(const RemoteFetchResult& result)>;

  virtual ~IRemoteConfig() = default;
  virtual RemoteValues& Values() = 0;
  /// Fetches new values; `done` is called on a later frame. The values become
  /// current only through Activate().
  virtual void Fetch(FetchDone done) = 0;
  bool Activate() { return Values().Activate(); }
  int64_t GetInt(const std::string& key) { return Values().Int(key); }
  std::string GetString(const std::string& key) { return Values().String(key); }
  bool GetBool(const std::string& key) { return Values().Bool(key); }
};

}  // namespace engine
