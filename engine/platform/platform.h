// One place that holds the implementation in use of each operating-system
// service. The runtime installs the desktop set once the engine, its input
// and its drawing exist; tests install the fakes, which they can steer. A
// reset (engine::ClassState, between tests) drops whatever was installed.
//
// The services do their per-frame work in a system added to the engine: in
// the input phase, after the input system, it runs the callbacks of finished
// operations (MainThreadQueue), then the dialogs read the input, toasts and
// banners age and due reminders come up; dialogs, toasts and banners are drawn
// in an overlay pass above everything else.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/analytics.h"
#include "engine/platform/device_info.h"
#include "engine/platform/dialog_service.h"
#include "engine/platform/gallery.h"
#include "engine/platform/launch_links.h"
#include "engine/platform/local_notifications.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/platform/messaging.h"
#include "engine/platform/permissions.h"
#include "engine/platform/remote_config.h"
#include "engine/platform/url_opener.h"

namespace engine {

class Engine;
class RenderContext;
class FakeDialogs;
class FakeUrlOpener;
class FakeLocalNotifications;
class FakePermissions;
class FakeDeviceInfo;
class FakeGallery;
class FakeAnalytics;
class FakeMessaging;
class FakeRemoteConfig;
class FakeLaunchLinks;

/// A service that works every frame or draws above everything (implemented by
/// the desktop dialogs, notifications and URL opener).
class PlatformFrameHook {
 public:
  virtual ~PlatformFrameHook() = default;
  /// The platform's input phase, after the finished operations' callbacks ran.
  virtual void PlatformFrame() {}
  /// Draws in the overlay pass.
  virtual void PlatformDraw(RenderContext& context) {}
};

/// How the desktop set is made; empty fields take the defaults named.
struct DesktopPlatformOptions {
  /// Folder of the schedule, topics, remote values and analytics files
  /// ("" = Application::persistentDataPath()).
  std::string dataDir;
  /// The app's own URL schemes (they may be opened besides the standard ones).
  std::vector<std::string> appUrlSchemes;
  /// The URL the app was launched with (command line).
  std::string launchUrl;
  /// How permission requests are answered (unset = TIDELET_PERMISSIONS, else grant).
  std::optional<PermissionMode> permissions;
  /// Where gallery pictures go ("" = TIDELET_PICTURES_DIR, else in a window the
  /// user's pictures folder and headless <dataDir>/Pictures).
  std::string picturesDir;
  /// The wall clock of reminders (unset = the system clock).
  std::function<std::chrono::system_clock::time_point()> clock;
};

/// The fakes installed by Platform::InstallForTests (owned by Platform).
struct FakePlatform {
  FakeDialogs* dialogs = nullptr;
  FakeUrlOpener* urls = nullptr;
  FakeLocalNotifications* notifications = nullptr;
  FakePermissions* permissions = nullptr;
  FakeDeviceInfo* device = nullptr;
  FakeGallery* gallery = nullptr;
  FakeAnalytics* analytics = nullptr;
  FakeMessaging* messaging = nullptr;
  FakeRemoteConfig* remoteConfig = nullptr;
  FakeLaunchLinks* launchLinks = nullptr;
};

class Platform {
 public:
  // The services in use. Before anything is installed they are the fakes
  // (installed on first use, with a warning), so a call never lands nowhere.
  static IDialogService& Dialogs();
  static IUrlOpener& Urls();
  static ILocalNotifications& Notifications();
  static IPermissions& Permissions();
  static IDeviceInfo& Device();
  static IGallery& Gallery();
  static IAnalytics& Analytics();
  static IMessaging& Messaging();
  static IRemoteConfig& RemoteConfig();
  static ILaunchLinks& LaunchLinks();

  /// Installs the desktop implementations on a running engine. Call after
  /// Input::Install and RenderSystem::Install (the dialogs read this frame's input
  /// and draw in an overlay pass); sets Application's language and country from the
  /// locale. Replaces whatever was installed.
  static void InstallDesktop(Engine& engine, DesktopPlatformOptions options = {});
  /// Installs the fakes. With an engine, finished operations call back on its next
  /// frame; without one, when RunPending() is called.
  static FakePlatform InstallForTests(Engine* engine = nullptr);
  /// The fakes when InstallForTests was the last install; all null otherwise.
  static FakePlatform Fakes();
  /// Drops every service, the per-frame system's work and the overlay pass.
  static void Reset();
  static bool Installed();

  /// A setting the process was started with from outside (an environment
  /// variable on a desktop, TIDELET_SERVER and the like); "" when unset. Works
  /// before anything is installed.
  static std::string Environment(const char* name);

  // Replace one service (e.g. desktop permissions over fake dialogs in a test).
  static void SetDialogs(std::unique_ptr<IDialogService> service);
  static void SetUrls(std::unique_ptr<IUrlOpener> service);
  static void SetNotifications(std::unique_ptr<ILocalNotifications> service);
  static void SetPermissions(std::unique_ptr<IPermissions> service);
  static void SetDevice(std::unique_ptr<IDeviceInfo> service);
  static void SetGallery(std::unique_ptr<IGallery> service);
  static void SetAnalytics(std::unique_ptr<IAnalytics> service);
  static void SetMessaging(std::unique_ptr<IMessaging> service);
  static void SetRemoteConfig(std::unique_ptr<IRemoteConfig> service);
  static void SetLaunchLinks(std::unique_ptr<ILaunchLinks> service);

  /// Where services post the callbacks of finished operations.
  static MainThreadQueue& Queue();
  /// Runs the queue and the services' frame work now (tests without an engine).
  static void RunPending();
};

}  // namespace engine
