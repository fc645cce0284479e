// tidelet-content-server: serves the fixtures on 127.0.0.1 until SIGINT or
// SIGTERM. Prints "listening on 127.0.0.1:PORT" once ready, so that scripts
// and tests can read the port from its first line of output.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "content_server.h"

namespace {

// Goes to standard output for --help, and to standard error after the reason when an argument is
// refused.
constexpr const char* kUsage =
    "usage: tidelet-content-server [--port N] [--fixtures DIR] [--files DIR] [--app-id ID]\n"
    "                              [--fault PATH=SPEC]... [--log FILE] [--verbose]\n"
    "  --port N         port on 127.0.0.1 (default 0: a free one)\n"
    "  --fixtures DIR   records and pages (default: the source tree's fixtures)\n"
    "  --files DIR      generated videos and pictures (default: the build tree's)\n"
    "  --app-id ID      the app id of the version record and push paths\n"
    "  --fault P=SPEC   status:N | delay:MS | body-cut:N | close, per path prefix P\n"
    "  --log FILE       append every collected post as one JSON line\n"
    "  --verbose        one line per request on standard error\n";

// Returns the exit status so that main can end with "return Usage(...)". Status 2 means the
// command line was wrong; a server that fails to start gives 1 instead, so a script can tell the
// two apart.
int Usage(const std::string& problem) {
  std::cerr << "tidelet-content-server: " << problem << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tools::ContentServerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the argument after the current one and moves i onto it, so the loop does not read the
    // value again as an option. At the end of the line it returns false and leaves `out` as it
    // was, and the caller reports the missing value.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--port") {
      if (!value(text)) return Usage("--port needs a number");
      try {
        // std::stoi stops at the first character that is no digit, so `used` is compared with the
        // whole length: "80x" reads as 80 with 2 of 3 characters used and is refused. Text without
        // a number and numbers too big for an int throw by themselves and end in the same message.
        std::size_t used = 0;
        options.port = std::stoi(text, &used);
        if (used != text.size() || options.port < 0 || options.port > 65535) throw std::out_of_range(text);
      } catch (const std::exception&) {
        return Usage("--port needs a number from 0 to 65535, not " + text);
      }
    } else if (arg == "--fixtures") {
      if (!value(options.fixturesDir)) return Usage("--fixtures needs a folder");
    } else if (arg == "--files") {
      if (!value(options.filesDir)) return Usage("--files needs a folder");
    } else if (arg == "--app-id") {
      if (!value(options.appId) || options.appId.empty()) return Usage("--app-id needs an id");
    } else if (arg == "--fault") {
      if (!value(text)) return Usage("--fault needs PATH=SPEC");
      // Only collected here, in the order given; the text is not checked at this point.
      options.faults.push_back(text);
    } else if (arg == "--log") {
      if (!value(options.logFile)) return Usage("--log needs a file");
    } else {
      return Usage("unknown argument " + std::string(arg));
    }
  }

  // Signals are taken by sigwait below, not by a handler, so stopping runs
  // as ordinary code on the main thread. Blocked before any thread starts.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit the mask of the thread that creates them, so this has to come before
  // Start(). A thread that left these signals unblocked could receive one and end the process by
  // the default action, without Stop().
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  tools::ContentServer server(options);
  std::string error;
  if (!server.Start(error)) {
    std::cerr << "tidelet-content-server: " << error << "\n";
    return 1;
  }
  // The port is asked for after Start() because port 0 leaves the choice open until then.
  // std::endl also flushes: a script reading through a pipe would otherwise wait for a line still
  // sitting in the buffer.
  std::cout << "listening on 127.0.0.1:" << server.port() << std::endl;

  int received = 0;
  // A signal that came in since the mask was set is still pending and is taken at once. Both
  // signals lead to the same stop, so the number received is not looked at.
  sigwait(&stopSignals, &received);
  server.Stop();
  return 0;
}
