/*
 * Holds the one set of platform services behind the static Platform calls and drives them each
 * frame. InstallDesktop or InstallForTests first resets everything, then fills the service slots;
 * an accessor that finds its slot empty puts a fake there. A system owned by the engine runs the
 * queued tasks and then the frame hooks during the input phase, while an overlay pass draws the
 * same hooks. Services can be replaced at any time, so hooks are looked up afresh for each frame
 * and each draw.
 */
#include "engine/platform/platform.h"

#include <cstdlib>

#include "engine/input/input.h"

#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/desktop/desktop_analytics.h"
#include "engine/platform/desktop/desktop_device_info.h"
#include "engine/platform/desktop/desktop_dialogs.h"
#include "engine/platform/desktop/desktop_gallery.h"
#include "engine/platform/desktop/desktop_launch_links.h"
#include "engine/platform/desktop/desktop_local_notifications.h"
#include "engine/platform/desktop/desktop_messaging.h"
#include "engine/platform/desktop/desktop_permissions.h"
#include "engine/platform/desktop/desktop_remote_config.h"
#include "engine/platform/desktop/desktop_url_opener.h"
#include "engine/platform/fake/fake_analytics.h"
#include "engine/platform/fake/fake_device_info.h"
#include "engine/platform/fake/fake_dialogs.h"
#include "engine/platform/fake/fake_gallery.h"
#include "engine/platform/fake/fake_launch_links.h"
#include "engine/platform/fake/fake_local_notifications.h"
#include "engine/platform/fake/fake_messaging.h"
#include "engine/platform/fake/fake_permissions.h"
#include "engine/platform/fake/fake_remote_config.h"
#include "engine/platform/fake/fake_url_opener.h"
#include "engine/render/scene/render_system.h"

namespace engine {
namespace {

// Above every canvas and camera pass: dialogs cover everything.
constexpr int kOverlayOrder = 1 << 20;

class PlatformSystem;

// The slots own the services; `fakes` holds plain pointers into them, so a pointer must be cleared
// whenever its slot is refilled with something else or emptied.
struct PlatformState {
  std::unique_ptr<IDialogService> dialogs;
  std::unique_ptr<IUrlOpener> urls;
  std::unique_ptr<ILocalNotifications> notifications;
  std::unique_ptr<IPermissions> permissions;
  std::unique_ptr<IDeviceInfo> device;
  std::unique_ptr<IGallery> gallery;
  std::unique_ptr<IAnalytics> analytics;
  std::unique_ptr<IMessaging> messaging;
  std::unique_ptr<IRemoteConfig> remoteConfig;
  std::unique_ptr<ILaunchLinks> launchLinks;
  MainThreadQueue queue;
  FakePlatform fakes;
  // Set by the two install calls only. The single-service setters leave it alone, so a fake made
  // after using only those still gives the warning.
  bool installed = false;
  bool warned = false;

  // The frame work lives in a system the engine owns; it outlives a Reset and
  // is forgotten when its engine shuts down.
  Engine* engine = nullptr;
  // Owned by the engine. Shutdown clears this pointer, which makes EnsureSystem create a new
  // system next time.
  PlatformSystem* system = nullptr;
  RenderSystem* render = nullptr;
  int pass = 0;
};

// A function-local static is built on first use, so code running during static initialisation can
// reach it too.
PlatformState& S() {
  static PlatformState state;
  return state;
}

// In the order they work each frame; drawn in reverse, so dialogs and toasts end on top.
std::vector<PlatformFrameHook*> Hooks() {
  std::vector<PlatformFrameHook*> hooks;
  auto add = [&hooks](auto& service) {
    // The cast gives null for an empty slot and for a service without per-frame work, and both are
    // left out.
    if (auto* hook = dynamic_cast<PlatformFrameHook*>(service.get())) hooks.push_back(hook);
  };
  add(S().dialogs);
  add(S().notifications);
  add(S().urls);
  return hooks;
}

// With all three hooks present the drawing order is urls, notifications, dialogs.
void DrawOverlays(RenderContext& context) {
  auto hooks = Hooks();
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)->PlatformDraw(context);
}

// Adds the overlay pass once for each renderer: the remembered pointer makes repeated calls do
// nothing until the current renderer changes or DetachRenderer forgets it.
void AttachRenderer() {
  RenderSystem* render = RenderSystem::Current();
  if (render == S().render) return;
  S().render = render;
  S().pass = render ? render->AddOverlayPass(DrawOverlays, kOverlayOrder) : 0;
}

void DetachRenderer() {
  // The remembered renderer may be gone already, so it is used only if it is still the current
  // one; the comparison itself does not dereference it.
  if (S().render && S().render == RenderSystem::Current()) S().render->RemovePass(S().pass);
  S().render = nullptr;
  S().pass = 0;
}

// Ties the platform to an engine's frame and lifetime. It carries no data of its own and works on
// S(), which is why a Reset and a new install can keep using the same object.
class PlatformSystem : public System {
 public:
  void Input() override {
    // Repeated every frame so that a renderer created after the install, or one detached by a
    // Reset, gets its overlay pass.
    AttachRenderer();
    Platform::RunPending();
  }
  void Shutdown() override {
    // When another engine has taken over, S() describes that engine's system, and an older one
    // shutting down must not wipe it.
    if (S().system != this) return;
    // Waiting callbacks are dropped unrun. The services stay installed; only Reset destroys them.
    S().queue.Clear();
    S().system = nullptr;
    S().engine = nullptr;
    S().render = nullptr;
    S().pass = 0;
  }
};

// Gives the engine a PlatformSystem unless it already has the remembered one. After a Reset with
// the same engine this returns early, and the system's next Input attaches the renderer again.
void EnsureSystem(Engine& engine) {
  if (S().engine == &engine && S().system) return;
  S().engine = &engine;
  S().system = engine.Own(std::make_unique<PlatformSystem>());
  AttachRenderer();
}

// Puts a new Fake into the slot and returns its concrete type, which the slot's interface pointer
// hides. The result is valid only while the slot keeps that object.
template <class Fake, class Slot>
Fake* Make(Slot& slot) {
  auto fake = std::make_unique<Fake>();
  Fake* raw = fake.get();
  slot = std::move(fake);
  return raw;
}

// A service used before anything was installed gets its fake, so the call
// lands somewhere harmless; the warning says the set-up was forgotten.
template <class Fake, class Slot>
auto& Get(Slot& slot, Fake* FakePlatform::*member) {
  if (!slot) {
    // Warns once until the next Reset. An empty slot after an install, for example after
    // SetUrls(nullptr), gets its fake without a warning.
    if (!S().installed && !S().warned) {
      S().warned = true;
      Log::Warning("platform services used before any were installed; using the test stand-ins");
    }
    // Recording the fake lets a test reach it through Fakes() even though no install call made it.
    S().fakes.*member = Make<Fake>(slot);
  }
  return *slot;
}

// The initialiser exists for its side effect: it hands Reset to ClassState during static
// initialisation.
const bool registered [[maybe_unused]] = ClassState::Register([] { Platform::Reset(); });

}  // namespace

IDialogService& Platform::Dialogs() { return Get(S().dialogs, &FakePlatform::dialogs); }
IUrlOpener& Platform::Urls() { return Get(S().urls, &FakePlatform::urls); }
ILocalNotifications& Platform::Notifications() { return Get(S().notifications, &FakePlatform::notifications); }
IPermissions& Platform::Permissions() { return Get(S().permissions, &FakePlatform::permissions); }
IDeviceInfo& Platform::Device() { return Get(S().device, &FakePlatform::device); }
IGallery& Platform::Gallery() { return Get(S().gallery, &FakePlatform::gallery); }
IAnalytics& Platform::Analytics() { return Get(S().analytics, &FakePlatform::analytics); }
IMessaging& Platform::Messaging() { return Get(S().messaging, &FakePlatform::messaging); }
IRemoteConfig& Platform::RemoteConfig() { return Get(S().remoteConfig, &FakePlatform::remoteConfig); }
ILaunchLinks& Platform::LaunchLinks() { return Get(S().launchLinks, &FakePlatform::launchLinks); }

void Platform::InstallDesktop(Engine& engine, DesktopPlatformOptions options) {
  // Must come first: it destroys the old services and drops their queued callbacks before new ones
  // exist.
  Reset();
  PlatformState& s = S();
  const std::string dataDir = options.dataDir.empty() ? Application::persistentDataPath() : options.dataDir;
  const bool headless = Application::isHeadless();

  auto device = std::make_unique<DesktopDeviceInfo>();
  // The device comes first because it supplies the language and country codes, which the log line
  // at the end reads back from Application.
  Application::SetSystemLanguageCode(device->LanguageCode());
  Application::SetSystemCountryCode(device->CountryCode());
  s.device = std::move(device);
  s.dialogs = std::make_unique<DesktopDialogs>();
  auto urls = std::make_unique<DesktopUrlOpener>(headless);
  urls->SetAppSchemes(options.appUrlSchemes);
  s.urls = std::move(urls);
  s.notifications = std::make_unique<DesktopLocalNotifications>(dataDir, options.clock);
  // A mode given in the options wins over the environment.
  PermissionMode mode = options.permissions ? *options.permissions : DesktopPermissions::ModeFromEnvironment();
  s.permissions = std::make_unique<DesktopPermissions>(mode);
  s.gallery = std::make_unique<DesktopGallery>(options.picturesDir, headless, dataDir);
  s.analytics = std::make_unique<DesktopAnalytics>(dataDir);
  s.messaging = std::make_unique<DesktopMessaging>(dataDir);
  s.remoteConfig = std::make_unique<DesktopRemoteConfig>(dataDir);
  auto links = std::make_unique<DesktopLaunchLinks>();
  if (!options.launchUrl.empty()) links->SetLaunchUrl(options.launchUrl);
  s.launchLinks = std::move(links);
  s.installed = true;
  EnsureSystem(engine);
  // The check reads whatever dialog service is in the slot, so replacing the service needs no new
  // registration.
  Input::SetModalCheck(&Dialogs::BlocksInput);
  // Indexed by the value of PermissionMode, so the words must stay in the order of its
  // enumerators.
  static const char* const kModes[] = {"grant", "deny", "ask"};
  Log::Debug(std::string("platform: desktop services, locale ") + Application::systemLanguageCode() + "_" +
             Application::systemCountryCode() + ", permissions " + kModes[static_cast<int>(mode)]);
}

// Fills every slot with a fake and returns the pointers to them. They stay valid until the next
// Reset or install, or until a setter replaces the service concerned.
FakePlatform Platform::InstallForTests(Engine* engine) {
  Reset();
  PlatformState& s = S();
  s.fakes.dialogs = Make<FakeDialogs>(s.dialogs);
  s.fakes.urls = Make<FakeUrlOpener>(s.urls);
  s.fakes.notifications = Make<FakeLocalNotifications>(s.notifications);
  s.fakes.permissions = Make<FakePermissions>(s.permissions);
  s.fakes.device = Make<FakeDeviceInfo>(s.device);
  s.fakes.gallery = Make<FakeGallery>(s.gallery);
  s.fakes.analytics = Make<FakeAnalytics>(s.analytics);
  s.fakes.messaging = Make<FakeMessaging>(s.messaging);
  s.fakes.remoteConfig = Make<FakeRemoteConfig>(s.remoteConfig);
  s.fakes.launchLinks = Make<FakeLaunchLinks>(s.launchLinks);
  s.installed = true;
  Input::SetModalCheck(&Dialogs::BlocksInput);
  // Without an engine nothing runs the queue by itself: the test has to call RunPending to receive
  // its callbacks.
  if (engine) EnsureSystem(*engine);
  return s.fakes;
}

// A pointer is null where the slot is empty or holds a service that is not a fake.
FakePlatform Platform::Fakes() { return S().fakes; }

// Returns to the state before any install, apart from the engine and its system, which are kept
// for the next install. The modal check, overlay pass and queued tasks go before the services they
// could call.
void Platform::Reset() {
  PlatformState& s = S();
  Input::SetModalCheck(nullptr);
  DetachRenderer();
  s.queue.Clear();
  s.dialogs.reset();
  s.urls.reset();
  s.notifications.reset();
  s.permissions.reset();
  s.device.reset();
  s.gallery.reset();
  s.analytics.reset();
  s.messaging.reset();
  s.remoteConfig.reset();
  s.launchLinks.reset();
  // The fakes were destroyed with their slots, so these pointers would dangle.
  s.fakes = {};
  s.installed = false;
  s.warned = false;
}

std::string Platform::Environment(const char* name) {
  const char* value = std::getenv(name);
  // getenv returns null for an unset variable, and a std::string must not be built from null;
  // unset and empty therefore look the same to the caller.
  return value ? value : "";
}

bool Platform::Installed() { return S().installed; }

// Like the setters below, destroys the previous service and clears the matching fake pointer,
// which may have pointed to it. Passing null empties the slot, and the next access creates a fake.
void Platform::SetDialogs(std::unique_ptr<IDialogService> service) {
  S().dialogs = std::move(service);
  S().fakes.dialogs = nullptr;
}
void Platform::SetUrls(std::unique_ptr<IUrlOpener> service) {
  S().urls = std::move(service);
  S().fakes.urls = nullptr;
}
void Platform::SetNotifications(std::unique_ptr<ILocalNotifications> service) {
  S().notifications = std::move(service);
  S().fakes.notifications = nullptr;
}
void Platform::SetPermissions(std::unique_ptr<IPermissions> service) {
  S().permissions = std::move(service);
  S().fakes.permissions = nullptr;
}
void Platform::SetDevice(std::unique_ptr<IDeviceInfo> service) {
  S().device = std::move(service);
  S().fakes.device = nullptr;
}
void Platform::SetGallery(std::unique_ptr<IGallery> service) {
  S().gallery = std::move(service);
  S().fakes.gallery = nullptr;
}
void Platform::SetAnalytics(std::unique_ptr<IAnalytics> service) {
  S().analytics = std::move(service);
  S().fakes.analytics = nullptr;
}
void Platform::SetMessaging(std::unique_ptr<IMessaging> service) {
  S().messaging = std::move(service);
  S().fakes.messaging = nullptr;
}
void Platform::SetRemoteConfig(std::unique_ptr<IRemoteConfig> service) {
  S().remoteConfig = std::move(service);
  S().fakes.remoteConfig = nullptr;
}
void Platform::SetLaunchLinks(std::unique_ptr<ILaunchLinks> service) {
  S().launchLinks = std::move(service);
  S().fakes.launchLinks = nullptr;
}

MainThreadQueue& Platform::Queue() { return S().queue; }

// Runs one frame of platform work. Hooks are collected after the tasks have run, so a service that
// a task has just installed or replaced already takes part. Tasks posted by a hook wait for the
// next call.
void Platform::RunPending() {
  S().queue.RunPending();
  for (PlatformFrameHook* hook : Hooks()) hook->PlatformFrame();
}

// Reads the slot directly instead of through Platform::Dialogs(), so asking about input never
// creates a fake or logs the warning. With no dialog service the answer is false.
bool Dialogs::BlocksInput() { return S().dialogs && S().dialogs->BlocksInput(); }
bool Dialogs::IsShowing() { return S().dialogs && S().dialogs->IsShowing(); }

}  // namespace engine
