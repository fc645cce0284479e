#include "engine/net/reachability.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "engine/core/log.h"
#include "engine/net/host_probe.h"

namespace engine {
namespace {

std::mutex overrideMutex;
std::optional<Reachability> reachabilityOverride;

std::optional<Reachability> CurrentOverride() {
  {
    std::lock_guard lock(overrideMutex);
    if (reachabilityOverride) return reachabilityOverride;
  }
  const char* env = std::getenv("TIDELET_REACHABILITY");
  if (!env || !*env) return std::nullopt;
  std::optional<Reachability> parsed = ParseReachability(env);
  if (!parsed) {
    static std::once_flag warned;
    std::call_once(warned, [&] {
      Log::Warning(Format("TIDELET_REACHABILITY={0} is not none, carrier or lan: ignored", {env}));
    });
  }
  return parsed;
}

}  // namespace

std::optional<Reachability> ParseReachability(std::string_view word) {
  std::string lower(word);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "none") return Reachability::NotReachable;
  if (lower == "carrier") return Reachability::ReachableViaCarrierDataNetwork;
  if (lower == "lan") return Reachability::ReachableViaLocalAreaNetwork;
  return std::nullopt;
}

void SetReachabilityOverride(std::optional<Reachability> value) {
  std::lock_guard lock(overrideMutex);
  reachabilityOverride = value;
}

Reachability GetReachability() {
  if (std::optional<Reachability> forced = CurrentOverride()) return *forced;
  return host_probe::FromInterfaces();
}

bool ResolveHost(const std::string& name) {
  if (name.empty()) return false;
  if (CurrentOverride() == Reachability::NotReachable) return false;
  return host_probe::LookUp(name);
}

}  // namespace engine
