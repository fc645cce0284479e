// What the operating system (or the browser) says about the network, under
// the overrides of reachability.h. Implemented by the backend: posix/ on the
// desktop, fetch/ in the browser.
#pragma once

#include <string>

#include "engine/net/reachability.h"

namespace engine::host_probe {

/// Local network when an interface other than loopback is up with an address.
Reachability FromInterfaces();
/// Whether the name can be reached; logs why not at debug level.
bool LookUp(const std::string& name);

}  // namespace engine::host_probe
