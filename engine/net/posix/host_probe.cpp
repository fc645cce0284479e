// Interfaces from getifaddrs and a blocking getaddrinfo lookup.
#include "engine/net/host_probe.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include "engine/core/log.h"

namespace engine::host_probe {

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

bool LookUp(const std::string& name) {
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

}  // namespace engine::host_probe
