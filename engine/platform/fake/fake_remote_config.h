// Remote values of tests: the "server's" values and whether fetching fails
// are set by the test; a fetch completes on a later frame.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/platform/remote_config.h"

namespace engine {

class FakeRemoteConfig : public IRemoteConfig {
 public:
  RemoteValues& Values() override { return *values_; }
  void Fetch(FetchDone done) override;

  void SetServerValues(std::map<std::string, std::string> values) { server_ = std::move(values); }
  void SetFetchFails(bool fails) { fails_ = fails; }
  int fetchCount() const { return fetches_; }

 private:
  std::shared_ptr<RemoteValues> values_ = std::make_shared<RemoteValues>();
  std::map<std::string, std::string> server_;
  bool fails_ = false;
  int fetches_ = 0;
};

}  // namespace engine
