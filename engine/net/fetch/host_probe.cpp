// In a page, host lookups are made up (every name "resolves" to a fake
// address) and there are no interfaces to read: the browser's own answer,
// navigator.onLine, is the only honest one.
#include "engine/net/host_probe.h"

#include <emscripten/emscripten.h>

#include "engine/core/log.h"

namespace {

EM_JS(int, tidelet_browser_online, (), {
  return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0;
});

}  // namespace

namespace engine::host_probe {

Reachability FromInterfaces() {
  return tidelet_browser_online() ? Reachability::ReachableViaLocalAreaNetwork : Reachability::NotReachable;
}

bool LookUp(const std::string& name) {
  if (tidelet_browser_online()) return true;
  Log::Debug(Format("host lookup {0}: the browser is offline", {name}));
  return false;
}

}  // namespace engine::host_probe
