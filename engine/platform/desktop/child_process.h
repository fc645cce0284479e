// Starting other programs without a shell: the program is looked up on PATH
// and gets its arguments as a list, so no text of ours (or of a server) is
// ever parsed as a command. Only the desktop services use this.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace engine {

struct ProcessOutput {
  bool started = false;   ///< false: the program could not be started (`error` says why)
  bool timedOut = false;  ///< it ran past the timeout and was killed
  int exitCode = -1;      ///< its exit status; -1 when it did not exit normally
  std::string out;        ///< what it wrote to standard output (cut at the limit)
  std::string error;
};

/// Runs argv[0] with the arguments, standard input and error on /dev/null, and
/// waits for it (at most `timeout`, then it is killed) while reading its output.
ProcessOutput RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         size_t maxOutput = 64 * 1024);

/// Starts argv[0] with the arguments and its standard streams on /dev/null, and
/// does not wait; the child is reaped by ReapStartedPrograms(). Returns its
/// process id, or -1 with a reason in `error`.
pid_t StartProgram(const std::vector<std::string>& argv, std::string* error = nullptr);

/// Collects the exit of programs started by StartProgram that have ended, so
/// none lingers as a zombie; returns how many are still running.
int ReapStartedPrograms();

}  // namespace engine
