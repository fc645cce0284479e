#include "engine/net/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "engine/core/log.h"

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

Reachability FromInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Reachability::NotReachable;
  bool lan = false;
  for (ifaddrs* entry = list; entry && !lan; entry = entry->ifa_next) {
    if (!entry->ifa_addr) continue;
    const int family = entry->ifa_addr->sa_family;
    const bool up = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0;
    lan = up && (entry->ifa_flags & IFF_LOOPBACK) == 0 && (family == AF_INET || family == AF_INET6);
  }
  freeifaddrs(list);
  return lan ? Reachability::ReachableViaLocalAreaNetwork : Reachability::NotReachable;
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
  return FromInterfaces();
}

bool ResolveHost(const std::string& name) {
  if (name.empty()) return false;
  if (CurrentOverride() == Reachability::NotReachable) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (rc != 0) {
    Log::Debug(Format("host lookup {0} failed: {1}", {name, gai_strerror(rc)}));
    return false;
  }
  const bool any = found != nullptr;
  freeaddrinfo(found);
  return any;
}

}  // namespace engine
