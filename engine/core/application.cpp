/*
 * Keeps the app's settings and its quit request in one state object that the static accessors read
 * and write. Setters only store their value; acting on it is left to code that polls, as the frame
 * loop does with IsQuitting(). A reset is registered during static initialisation, so
 * ClassState::ResetAll() restores the defaults here, except for the data path.
 */
#include "engine/core/application.h"

#include "engine/core/class_state.h"
#include "engine/core/log.h"

namespace engine {
namespace {
struct AppState {
  bool quitting = false;
  int exitCode = 0;
  int targetFrameRate = 60;
  int vSyncCount = 0;
  std::string dataPath;
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  bool focused = true;
  bool headless = false;
  std::string language = "en";
  std::string country = "US";
};
// Built at the first call, so it is ready even for another file's static initialiser.
AppState& A() {
  static AppState state;
  return state;
}
}  // namespace

// Zero does not clear an earlier failure: Quit(3) then Quit(0) leaves 3, while a later Quit(4)
// replaces it.
void Application::Quit(int exitCode) {
  if (!A().quitting) Log::Debug("quit requested");
  A().quitting = true;
  if (exitCode != 0) A().exitCode = exitCode;
}
bool Application::IsQuitting() { return A().quitting; }
int Application::ExitCode() { return A().exitCode; }
int Application::targetFrameRate() { return A().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { A().targetFrameRate = fps; }
int Application::vSyncCount() { return A().vSyncCount; }
void Application::SetVSyncCount(int count) { A().vSyncCount = count; }
const std::string& Application::persistentDataPath() { return A().dataPath; }
void Application::SetPersistentDataPath(std::string path) { A().dataPath = std::move(path); }
RuntimePlatform Application::platform() { return A().platform; }
void Application::SetPlatform(RuntimePlatform p) { A().platform = p; }
bool Application::isFocused() { return A().focused; }
void Application::SetFocused(bool focused) { A().focused = focused; }
bool Application::isHeadless() { return A().headless; }
void Application::SetHeadless(bool headless) { A().headless = headless; }
const std::string& Application::systemLanguageCode() { return A().language; }
void Application::SetSystemLanguageCode(std::string code) { A().language = std::move(code); }
const std::string& Application::systemCountryCode() { return A().country; }
void Application::SetSystemCountryCode(std::string code) { A().country = std::move(code); }

namespace {
const bool registered [[maybe_unused]] = ClassState::Register([] { Application::Reset(); });
}  // namespace

void Application::Reset() {
  // Copied out first, because assigning a fresh state wipes the path too.
  std::string path = A().dataPath;
  A() = AppState{};
  A().dataPath = path;
}

}  // namespace engine
