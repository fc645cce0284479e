// Whether the device is on a network: a blocking host-name lookup (the app's
// internet test) and a coarse reachability answer from the interfaces that
// are up. Both can be steered for tests and scripted runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class Reachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// Blocking lookup (getaddrinfo): true when the name yields at least one
/// address. Always false while reachability is forced to NotReachable, so a
/// run told it is offline behaves offline everywhere.
bool ResolveHost(const std::string& name);

/// The override if one is set, else TIDELET_REACHABILITY (none, carrier, lan)
/// if it holds a known word, else local network when an interface other than
/// loopback is up with an address, else not reachable.
Reachability GetReachability();

/// Forces the answer of GetReachability (and offline lookups); nullopt clears it.
void SetReachabilityOverride(std::optional<Reachability> value);

/// "none", "carrier", "lan" (any case); nullopt for anything else.
std::optional<Reachability> ParseReachability(std::string_view word);

}  // namespace engine
