// Where the maker's servers are for this run, and whether it is a test run.
// The settings record names the production addresses; local runs and tests
// point them elsewhere without touching the record:
//
//   --server URL / TIDELET_SERVER=URL   every server (content, test, event-log
//                                       collector, push, more-apps) at one base
//   TIDELET_CONTENT_SERVER=URL          the content server (version records, more-apps)
//   TIDELET_TEST_SERVER=URL             the test server's version records
//   TIDELET_EVENT_LOG_SERVER=URL        the event-log collector
//   TIDELET_PUSH_SERVER=URL             the push registration
//
// A base replaces an address's scheme, host and port and keeps its path:
// with --server http://127.0.0.1:8080 the collector is http://127.0.0.1:8080/q.php.
// Applied in the order above from the general to the specific, the
// environment before the command line: TIDELET_SERVER, --server, then the
// per-server variables. The internet test then looks up the content server's
// host ("localhost" for a loopback one) unless --internet-test-host or
// TIDELET_INTERNET_TEST_HOST names one. Plain http is allowed by the engine's
// policy for loopback only, for any host with --allow-insecure-http,
// TIDELET_ALLOW_INSECURE_HTTP=1 or the record's "allowInsecureHttp".
#pragma once

#include <string>
#include <string_view>

namespace Quorbel::Util {

class QBProjectAppSettings;

class ServerSettings {
 public:
  struct CommandLine {
    std::string server;            // --server URL
    bool allowInsecureHttp = false;  // --allow-insecure-http
    bool testMode = false;         // --test-mode
    std::string internetTestHost;  // --internet-test-host NAME
  };

  /// The command line's choices (SetUpApp). Reset with the other class-wide state.
  static void SetCommandLine(CommandLine flags);
  static const CommandLine& commandLine();

  /// Whether the run is a test run: --test-mode or TIDELET_TEST_MODE=1. Stands
  /// in for the application services' test-mode switch until they exist.
  static bool TestMode();

  /// Points the record's servers where the command line and the environment
  /// say (see above); values that are not a server base are logged and left out.
  static void Apply(QBProjectAppSettings& record);

  /// Why `base` cannot be a server base ("" when it can): it needs http:// or
  /// https://, a host, and no user name, query or fragment.
  static std::string CheckBase(std::string_view base);
  /// `address` with its scheme, host and port taken from `base` (a checked
  /// base) and its path and query kept; an empty address stays empty.
  static std::string Rebase(std::string_view address, std::string_view base);
  /// The host of a URL without brackets or port; "" when there is none.
  static std::string HostOf(std::string_view url);
};

}  // namespace Quorbel::Util
