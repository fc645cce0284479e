// A page starts no programs: the desktop services that would (the URL
// opener's xdg tools, the gallery's) hear that plainly and fall back, and the
// browser's own URL opener replaces the desktop one.
#include "engine/platform/desktop/child_process.h"

namespace engine {

namespace {
constexpr const char* kNoPrograms = "a browser page cannot start programs";
}

ProcessOutput RunProgram(const std::vector<std::string>&, std::chrono::milliseconds, size_t) {
  ProcessOutput output;
  output.error = kNoPrograms;
  return output;
}

pid_t StartProgram(const std::vector<std::string>&, std::string* error) {
  if (error) *error = kNoPrograms;
  return -1;
}

int ReapStartedPrograms() { return 0; }

}  // namespace engine
