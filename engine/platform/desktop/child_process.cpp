/*
 * Runs other programs through posix_spawnp, either waiting for one and collecting its output or
 * starting one and leaving it to run. Both ways share the argument list builder and the signal
 * reset, and differ in where standard output goes: a pipe or /dev/null. Process ids of programs
 * left running go into one list behind a mutex, and they stay there until a later reaping call
 * finds that they have ended.
 */
#include "engine/platform/desktop/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

extern char** environ;

namespace engine {
namespace {

std::mutex& StartedMutex() {
  static std::mutex m;
  return m;
}
std::vector<pid_t>& Started() {
  static std::vector<pid_t> pids;
  return pids;
}

// The pointers borrow the strings of argv, so argv must outlive the spawn call and must not change
// meanwhile. The null at the end is how the new program finds the end of its arguments.
std::vector<char*> ArgvPointers(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  out.reserve(argv.size() + 1);
  for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// A child started from our process gets the default signal handling back, so
// a program that ignores nothing is not surprised by what we ignore.
void DefaultSignals(posix_spawnattr_t& attr) {
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

// A program ended by a signal has no exit status, so it yields -1.
int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

ProcessOutput RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout, size_t maxOutput) {
  ProcessOutput result;
  if (argv.empty() || argv[0].empty()) {
    result.error = "no program";
    return result;
  }
  int fds[2];
  // Close-on-exec keeps the child from inheriting the pipe's own two ends; the copy that dup2
  // makes as descriptor 1 does not carry the flag and survives. The parent closes its write end
  // after the spawn, since otherwise the read below would never see the end of the output.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    result.error = std::string("pipe: ") + std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  DefaultSignals(attr);
  auto args = ArgvPointers(argv);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    result.error = argv[0] + ": " + std::strerror(rc);
    return result;
  }
  result.started = true;

  // One deadline covers the whole run, so neither an interrupted poll nor a slow trickle of output
  // extends it. The steady clock ignores changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      result.timedOut = ready == 0;
      break;
    }
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of output: the program closed it, normally by ending
    // Bytes past the limit are read and thrown away, so the child does not block on a full pipe.
    // With a limit of 65536 and 65000 bytes held, a read of 4096 adds 536, and later reads add 0.
    size_t room = maxOutput - std::min(maxOutput, result.out.size());
    result.out.append(buffer, std::min(room, static_cast<size_t>(n)));
  }
  ::close(fds[0]);
  // The kill has to come before waitpid, which would otherwise block until the program ended by
  // itself.
  if (result.timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = result.timedOut ? -1 : ExitCodeOf(status);
  if (result.timedOut) result.error = argv[0] + ": timed out";
  return result;
}

pid_t StartProgram(const std::vector<std::string>& argv, std::string* error) {
  if (argv.empty() || argv[0].empty()) {
    if (error) *error = "no program";
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  DefaultSignals(attr);
  auto args = ArgvPointers(argv);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    if (error) *error = argv[0] + ": " + std::strerror(rc);
    return -1;
  }
  // Only a successful start reaches the list; the lock lets starting and reaping happen on
  // different threads.
  std::lock_guard lock(StartedMutex());
  Started().push_back(pid);
  return pid;
}

int ReapStartedPrograms() {
  std::lock_guard lock(StartedMutex());
  auto& pids = Started();
  // With WNOHANG, waitpid returns 0 for a child that still runs, which keeps it listed. ECHILD
  // means there is no such child left to wait for, so that id is dropped too.
  std::erase_if(pids, [](pid_t pid) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
  return static_cast<int>(pids.size());
}

}  // namespace engine
