/*
 * Completes a fetch from a queued task, using copies of the server values and failure flag taken
 * when Fetch was called; later setter calls affect only later fetches.
 */
#include "engine/platform/fake/fake_remote_config.h"

#include "engine/platform/platform.h"

namespace engine {

void FakeRemoteConfig::Fetch(FetchDone done) {
  ++fetches_;
  Platform::Queue().Post([values = values_, server = server_, fails = fails_, done = std::move(done)] {
    RemoteFetchResult result;
    result.completed = true;
    if (fails) {
      result.faulted = true;
      result.error = "fetch failed (test)";
    } else {
      // Reached only on success: a failed fetch leaves the earlier values in place.
      values->SetFetched(server);
    }
    if (done) done(result);
  });
}

}  // namespace engine
