/*
 * Turns the command line into an AppOptions record and holds the help text. ParseAppOptions walks
 * the arguments once from left to right, and options that take a value consume the next argument
 * through a shared helper. The first bad argument ends the walk with a message in error. Nothing
 * is applied here: the record is filled for later setup code, which also needs to tell a given
 * option from a default.
 */
#include "app/app_options.h"

#include "engine/core/random.h"

#include <cstdlib>

#include "app/util/server_settings.h"
#include "engine/net/transport_policy.h"

namespace Quorbel {

// The text is a raw string, so its line breaks and spaces are printed as they stand. It is written
// by hand, apart from the parser, so a new option or a changed limit has to be entered in both.
const char* AppUsage() {
  return R"(tidelet-play: a children's play app

usage: tidelet-play [options]
  --headless            no window: offscreen drawing, silent sound, a virtual clock
                        (exactly 1/60 s a frame), as fast as the machine allows
  --frames N            stop after N frames
  --script FILE         replay a scripted session (see README.md); a headless run
                        ends after its last line, exit code 2 if a line failed
  --screenshot PATH     write what the screen shows as a PNG when the run ends
  --data-dir DIR        the app's persistent data folder (default: the XDG data folder)
  --log-level LEVEL     debug, info, warning, error or off (default: info)
  --language CODE       the device language, e.g. ko, en, ja (default: from the locale)
  --country CODE        the device country, e.g. KR, US (default: from the locale)
  --scene NAME          start in this scene instead of the first one
  --assets DIR          an asset folder to search first (may be given more than once)
  --size WxH            window size in pixels (default: the largest 1560x720-shaped
                        window the screen holds)
  --server URL          every server of the app at this base (http://127.0.0.1:8080),
                        keeping each address's path; also TIDELET_SERVER
  --allow-insecure-http plain http to hosts other than this machine
  --test-mode           fetch the version record from the test server
  --internet-test-host NAME
                        the host name looked up to tell whether there is a network
  --editor              development-machine application services: test mode on,
                        every permission granted, no reminders
  --launch-url URL      start as if opened by this link
  --seed N              seed every draw of chance (also a script's `seed` line, then
                        TIDELET_RANDOM_SEED); each run's seed is logged, so it can be repeated
  --record FILE         write this session (touches, mouse, back key, each at its frame,
                        after the seed, size and scene) as a script that replays it;
                        the run steps exactly 1/60 s a frame, in a window too
  --slow-frames MS      spend MS more milliseconds on every frame, as a slow machine
                        would (to check that a recording replays the same)
  --help                this text
)";
}

// Fields are written as the options are met, so after a false return out may already hold the
// earlier ones. A repeated option overwrites its former value, except --assets, which adds to a
// list.
bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) {
      // An argument that starts with two dashes is taken as the next option, not as a value:
      // "--script --headless" reports that --script needs a value. A single dash passes, so
      // "--frames -5" gets as far as the range check.
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        error = a + " needs a value";
        return false;
      }
      // Moves the loop's own index forward, so the value is not read again as an option.
      into = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      out.headless = true;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after --help, so a bad argument later in the line still makes the call
      // fail.
      out.help = true;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      // strtol leaves end at the first character it could not use. "120" ends at the terminator
      // and is accepted, while "12x" stops at the x and is refused.
      if (*end || n < 0) {
        error = "--frames needs a whole number, not " + v;
        return false;
      }
      out.frames = n;
    } else if (a == "--script") {
      if (!value(out.script)) return false;
    } else if (a == "--screenshot") {
      if (!value(out.screenshot)) return false;
    } else if (a == "--data-dir") {
      if (!value(out.dataDir)) return false;
      if (out.dataDir.empty()) {
        // An empty name would quietly mean the default folder and its data.
        error = "--data-dir needs a folder; an empty name is not the default folder";
        return false;
      }
    } else if (a == "--log-level") {
      if (!value(v)) return false;
      if (!engine::Log::ParseLevel(v, out.logLevel)) {
        error = "--log-level: unknown level " + v;
        return false;
      }
    } else if (a == "--language") {
      if (!value(out.language)) return false;
    } else if (a == "--country") {
      if (!value(out.country)) return false;
    } else if (a == "--scene") {
      if (!value(out.scene)) return false;
    } else if (a == "--assets") {
      if (!value(v)) return false;
      // Kept in the order given on the command line.
      out.assetRoots.push_back(v);
    } else if (a == "--size") {
      if (!value(v)) return false;
      int w = 0, h = 0;
      // Both numbers must be read and each be at least 64. "1560x720" gives two conversions;
      // "1560" gives one and is refused.
      if (std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64) {
        error = "--size needs WIDTHxHEIGHT, e.g. 1560x720";
        return false;
      }
      out.width = w;
      out.height = h;
      // Width and height have defaults, so their values cannot show whether the user chose them.
      // ApplyScriptSettings reads this flag before it lets a script set the size.
      out.sizeGiven = true;
    } else if (a == "--server") {
      if (!value(v)) return false;
      // CheckBase returns the reason for a refusal, and an empty string means that the address is
      // accepted.
      if (std::string why = Util::ServerSettings::CheckBase(v); !why.empty()) {
        // Shown without its user info: a password typed there must not reach the terminal or the log.
        error = "--server " + engine::RedactUrl(v) + ": " + why;
        return false;
      }
      out.server = v;
    } else if (a == "--allow-insecure-http") {
      out.allowInsecureHttp = true;
    } else if (a == "--test-mode") {
      out.testMode = true;
    } else if (a == "--internet-test-host") {
      if (!value(out.internetTestHost)) return false;
    } else if (a == "--editor") {
      out.editor = true;
    } else if (a == "--launch-url") {
      if (!value(out.launchUrl)) return false;
    } else if (a == "--record") {
      if (!value(out.record)) return false;
    } else if (a == "--slow-frames") {
      if (!value(v)) return false;
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      // The upper limit also keeps the value within int for the cast below.
      if (*end || n < 0 || n > 10000) {
        error = "--slow-frames needs milliseconds from 0 to 10000, not " + v;
        return false;
      }
      out.slowFramesMs = static_cast<int>(n);
    } else if (a == "--seed") {
      if (!value(out.seed)) return false;
      std::uint64_t parsed = 0;
      // Parsed here only to reject bad input early. The option keeps its text, because an empty
      // string is what marks the seed as not given.
      if (!engine::Random::ParseSeed(out.seed, parsed)) {
        error = "--seed takes a whole number, not " + out.seed;
        return false;
      }
    } else {
      error = "unknown option " + a + " (see --help)";
      return false;
    }
  }
  return true;
}

}  // namespace Quorbel
