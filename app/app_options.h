// The command line of tidelet-play.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace Quorbel {

struct AppOptions {
  bool headless = false;
  long frames = -1;
  std::string script;
  std::string screenshot;
  std::string dataDir;
  engine::LogLevel logLevel = engine::LogLevel::Info;
  std::string language;
  std::string country;
  std::string scene;
  std::vector<std::string> assetRoots;
  int width = 1560;
  int height = 720;
  bool sizeGiven = false;  ///< --size was on the command line
  /// One base for every server of the maker (content, test, event log, push,
  /// more-apps); each address keeps its path. "" keeps the settings record's.
  std::string server;
  /// Plain http to hosts other than loopback.
  bool allowInsecureHttp = false;
  /// Test mode: the version record comes from the test server.
  bool testMode = false;
  /// The host name of the internet test ("" = the record's, or the --server host).
  std::string internetTestHost;
  /// The development-machine stub of the application services (fixed answers:
  /// test mode on, every permission granted, storage always enough).
  bool editor = false;
  /// The URL the app is started with, as a link would start it on a phone.
  std::string launchUrl;
  std::string seed;  ///< --seed; empty: the script's, TIDELET_RANDOM_SEED or the clock
  std::string record;  ///< --record: where the session is written as a script
  int slowFramesMs = 0;  ///< --slow-frames: extra milliseconds every frame takes
  bool help = false;
};

/// Parses the arguments (without the program name). False with a message for
/// an unknown flag or a missing or bad value.
bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error);
const char* AppUsage();

}  // namespace Quorbel
