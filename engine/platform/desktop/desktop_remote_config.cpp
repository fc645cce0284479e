/*
 * Reads a JSON object from disk as the result of a remote fetch and hands its entries, as text, to
 * the shared value store. The work runs in a job on the platform queue that holds its own path and
 * a share of the store, so it does not need this object.
 */
#include "engine/platform/desktop/desktop_remote_config.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/file_io.h"
#include "engine/data/json_text.h"
#include "engine/platform/platform.h"

namespace engine {
namespace {
using json = nlohmann::json;

RemoteFetchResult ReadValues(const std::string& path, std::map<std::string, std::string>& out) {
  RemoteFetchResult result;
  result.completed = true;
  FileRead read = FileIO::Read(path);
  // Completed without a fault and with an empty map, which Fetch then stores as the fetched
  // values.
  if (read.status == ReadStatus::Missing) return result;
  json root;
  std::string problem;
  if (read.ok() && !ParseJson(read.bytes, root, problem)) problem = "remote_config.json is " + problem;
  else if (read.ok() && !root.is_object()) problem = "remote_config.json is not a JSON object";
  if (!read.ok() || !problem.empty()) {
    result.faulted = true;
    result.error = !read.ok() ? read.error : problem;
    return result;
  }
  for (const auto& [key, value] : root.items())
    out[key] = value.is_string() ? value.get<std::string>() : value.dump();
  return result;
}
}  // namespace

DesktopRemoteConfig::DesktopRemoteConfig(std::string dataDir)
    : path_((std::filesystem::path(dataDir) / kFileName).string()) {}

void DesktopRemoteConfig::Fetch(FetchDone done) {
  Platform::Queue().Post([path = path_, values = values_, done = std::move(done)] {
    std::map<std::string, std::string> fetched;
    RemoteFetchResult result = ReadValues(path, fetched);
    if (result.faulted) Log::Warning("remote config: fetch failed: " + result.error);
    else values->SetFetched(std::move(fetched));
    // Called after a fault too, so the caller must look at the result.
    if (done) done(result);
  });
}

}  // namespace engine
