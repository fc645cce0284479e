// Scripted sessions. A line that parses must be one the player can finish:
// every number of seconds is finite.
#include <cmath>

#include "engine/input/script_player.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  std::vector<engine::ScriptCommand> commands;
  std::string error;
  if (!engine::ScriptPlayer::Parse(std::string(fuzz::Text(data, size)), commands, error)) {
    fuzz::Check(!error.empty(), "a refused script says why");
    return 0;
  }
  for (const engine::ScriptCommand& c : commands) {
    const std::string* seconds = nullptr;
    if (c.name == "wait" || c.name == "expect") seconds = &c.args[0];
    if (c.name == "dragobj") seconds = &c.args[3];
    if (seconds) fuzz::Check(std::isfinite(std::stod(*seconds)), "seconds are finite");
  }
  return 0;
}
