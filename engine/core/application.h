// Process-wide facts and requests of the running app: quitting, the target
// frame rate and vertical sync, the persistent data folder, focus.
#pragma once

#include <string>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer, Editor };

class Application {
 public:
  static void Quit(int exitCode = 0);
  static bool IsQuitting();
  static int ExitCode();

  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static int vSyncCount();
  static void SetVSyncCount(int count);

  /// The platform's persistent data folder of the app.
  static const std::string& persistentDataPath();
  static void SetPersistentDataPath(std::string path);
  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform p);
  static bool isFocused();
  static void SetFocused(bool focused);
  /// True when running without a window (virtual clock, null audio).
  static bool isHeadless();
  static void SetHeadless(bool headless);

  /// The device's language and country as two-letter codes ("ko", "KR"),
  /// from the locale or the command line.
  static const std::string& systemLanguageCode();
  static void SetSystemLanguageCode(std::string code);
  static const std::string& systemCountryCode();
  static void SetSystemCountryCode(std::string code);

  /// Back to the start-up values (tests).
  static void Reset();
};

}  // namespace engine
