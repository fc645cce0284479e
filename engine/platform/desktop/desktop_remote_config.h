// Remote values on a desktop: a fetch reads "remote_config.json" in the data
// folder (an object of keys to strings, numbers or booleans) and completes on
// the next frame. No file means the server has nothing: the fetch succeeds
// with no values, and the defaults keep answering. A file that is not such an
// object makes the fetch fault (logged); the values in use stay as they were.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/remote_config.h"

namespace engine {

class DesktopRemoteConfig : public IRemoteConfig {
 public:
  static constexpr const char* kFileName = "remote_config.json";

  explicit DesktopRemoteConfig(std::string dataDir);

  RemoteValues& Values() override { return *values_; }
  void Fetch(FetchDone done) override;

 private:
  std::string path_;
  std::shared_ptr<RemoteValues> values_ = std::make_shared<RemoteValues>();
};

}  // namespace engine
