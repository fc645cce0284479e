#include "engine/runtime/runtime.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/anim/animation_system.h"
#include "engine/audio/scene/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/class_state.h"
#include "engine/core/freed_memory.h"
#include "engine/core/game_object.h"
#include "engine/core/handover.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/data/player_prefs.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/input/input.h"
#include "engine/net/web_request_system.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/platform/platform.h"
#include "engine/runtime/engine_parts.h"
#include "engine/input/script_player.h"
#include "engine/input/session_recorder.h"
#include "engine/render/render_device.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_context.h"
#include "engine/render/scene/render_system.h"
#include "engine/render/scene/renderer_2d.h"
#include "engine/runtime/frame_loop.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Moves the window's events into the input queue and answers quit, resize
// and focus. Runs before the input phase.
class WindowEvents : public System {
 public:
  explicit WindowEvents(RenderDevice* device) : device_(device) {}
  void Input() override {
    events_.clear();
    device_->PollEvents(events_);
    // Anything from the window may change the screen: it is looked at again in this frame.
    if (!events_.empty())
      if (RenderSystem* render = RenderSystem::Current()) render->NoteInput();
    for (const DeviceEvent& e : events_) {
      switch (e.type) {
        case DeviceEvent::Quit:
          Log::Info("window closed");
          Application::Quit(0);
          break;
        case DeviceEvent::Resized:
          Screen::SetSize(device_->Width(), device_->Height());
          break;
        case DeviceEvent::PointerDown:
          Input::QueuePointer(PointerPhase::Down, e.pointerId, e.position, e.isMouse);
          break;
        case DeviceEvent::PointerMove:
          Input::QueuePointer(PointerPhase::Move, e.pointerId, e.position, e.isMouse);
          break;
        case DeviceEvent::PointerUp:
          Input::QueuePointer(PointerPhase::Up, e.pointerId, e.position, e.isMouse);
          break;
        case DeviceEvent::PointerCancel:
          Input::QueuePointer(PointerPhase::Cancel, e.pointerId, e.position, e.isMouse);
          break;
        case DeviceEvent::BackDown:
          Input::QueueBack(true);
          break;
        case DeviceEvent::BackUp:
          Input::QueueBack(false);
          break;
        case DeviceEvent::FocusGained:
        case DeviceEvent::FocusLost: {
          // A headless run's window (OpenGL needs one, on a virtual display shared with
          // other runs) gains and loses focus as those open theirs: not the session's doing,
          // and a focus loss would cancel the script's touches.
          if (Application::isHeadless()) break;
          bool focused = e.type == DeviceEvent::FocusGained;
          if (focused == Application::isFocused()) break;
          Application::SetFocused(focused);
          if (!focused) Input::QueueCancelAll();
          if (World* w = World::Current()) w->ForEachActive([focused](Component& c) { c.OnApplicationFocus(focused); });
          break;
        }
        case DeviceEvent::ToggleFullscreen:
          break;  // the device has toggled already
      }
    }
  }

 private:
  RenderDevice* device_;
  std::vector<DeviceEvent> events_;
};

// Touches and the back key, from the window or a script, may change the screen: it is
// looked at again in the frame that reads them (the render system checks a still one less often).
class InputWakesDrawing : public System {
 public:
  void Input() override {
    if (Input::touchCount() > 0 || Input::GetBackKey() || Input::GetBackKeyUp())
      if (RenderSystem* render = RenderSystem::Current()) render->NoteInput();
  }
};

// Web requests move on once a frame, before routines look at them.
class WebRequests : public System {
 public:
  void Input() override { WebRequestSystem::Instance().Poll(); }
  void Shutdown() override { WebRequestSystem::Instance().AbortAll(); }
};

// Makes every frame take longer, as on a slow machine: the frame loop's wall
// clock falls behind and work of other threads lands in fewer frames.
class SlowFrames : public System {
 public:
  explicit SlowFrames(int ms) : ms_(ms) {}
  void EndFrame() override { std::this_thread::sleep_for(std::chrono::milliseconds(ms_)); }

 private:
  int ms_;
};

// The camera that shows an object's layer, the one drawn last (on top).
Camera* CameraFor(const GameObject& o) {
  Camera* best = nullptr;
  for (Camera* c : Camera::allCameras())
    if (c->isActiveAndEnabled() && (c->cullingMask & (1 << o.layer())) && (!best || c->depth > best->depth)) best = c;
  return best;
}

// A press by name lands on the middle of the object's collider (what touch
// reading hits), else of what it draws.
std::optional<Vector2> LocateCollider(GameObject& o) {
  auto* collider = o.GetComponent<Collider2D>();
  if (!collider || !collider->isActiveAndEnabled()) return std::nullopt;
  Camera* camera = CameraFor(o);
  if (!camera) return std::nullopt;
  Rect b = collider->bounds();
  Vector3 s = camera->WorldToScreenPoint({b.x + b.width / 2, b.y + b.height / 2, 0});
  return RenderContext::ToWindow({s.x, s.y});
}

std::optional<Vector2> LocateRenderer(GameObject& o) {
  for (Renderer2D* r : o.GetComponents<Renderer2D>()) {
    Camera* best = CameraFor(o);
    if (!best) continue;
    Rect b = r->bounds();
    Vector3 s = best->WorldToScreenPoint({b.x + b.width / 2, b.y + b.height / 2, 0});
    return RenderContext::ToWindow({s.x, s.y});
  }
  return std::nullopt;
}

}  // namespace

std::string Runtime::DefaultDataDir(const std::string& app) {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / app).string();
  if (const char* home = std::getenv("HOME"); home && *home) return (fs::path(home) / ".local/share" / app).string();
  return (fs::temp_directory_path() / app).string();
}

std::string Runtime::ExecutableFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return {};
  return self.parent_path().string();
}

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {}

Runtime::~Runtime() {
  engine_.reset();
  Platform::Reset();
  Resources::Clear();
  PlayerPrefs::Close();
  ScriptPlayer::ClearLocators();
  Handover::Reset();
  Log::SetFile("");
}

bool Runtime::Start(std::string* error) {
  KeepLargeBlocksSeparate();
  Log::SetLevel(options_.logLevel);
  if (options_.dataDir.empty()) options_.dataDir = DefaultDataDir("tidelet-play");
  std::error_code ec;
  fs::create_directories(options_.dataDir, ec);
  if (ec) {
    if (error) *error = "cannot make the data folder " + options_.dataDir + ": " + ec.message();
    return false;
  }
  Log::SetFile((fs::path(options_.dataDir) / options_.logFileName).string());
  Application::SetPersistentDataPath(options_.dataDir);
  Application::SetHeadless(options_.headless);
  Screen::SetSize(options_.width, options_.height);

  Resources::SetRoots(options_.assetRoots);
  RegisterEngineTypes();
  Handover::Reset();

  // Headless runs, and window runs that replay or record a session, step
  // exactly 1/60 s a frame, so that a session plays the same everywhere; a
  // window still waits for each frame's time to pass.
  EngineOptions clock;
  clock.virtualClock = options_.headless || !options_.scriptFile.empty() || !options_.recordFile.empty();
  clock.paceVirtualClock = !options_.headless;
  engine_ = std::make_unique<Engine>(clock);

  DeviceOptions device;
  device.headless = options_.headless;
  device.width = options_.width;
  device.height = options_.height;
  device.title = options_.title;
  device.fitToScreen = options_.fitToScreen;
  device.watchEvents = !clock.virtualClock;
  std::string deviceError;
  auto renderDevice = RenderDevice::Create(device, &deviceError);
  if (!renderDevice) {
    if (error) *error = "cannot open the window: " + deviceError;
    return false;
  }
  Log::Debug("renderer: " + renderDevice->RendererName());
  RenderDevice* rawDevice = renderDevice.get();

  // Systems run in each phase in this order: window events and the script
  // feed the input queue before the input phase applies it.
  engine_->Own(std::make_unique<WindowEvents>(rawDevice));
  if (!options_.scriptFile.empty()) {
    std::string scriptError;
    auto player = ScriptPlayer::FromFile(options_.scriptFile, scriptError);
    if (!player) {
      if (error) *error = "script: " + scriptError;
      return false;
    }
    player->SetQuitAtEnd(options_.headless);
    script_ = engine_->Own(std::move(player));
  }
  // After the feeders, before the input phase takes the queue.
  if (!options_.recordFile.empty()) {
    auto recorder = std::make_unique<SessionRecorder>(options_.recordFile);
    recorder->SetHeader({0, options_.width, options_.height, ""});
    recorder_ = engine_->Own(std::move(recorder));
    Handover::SetListener([recorder = recorder_](const std::string& kind, long long frame) { recorder->NoteReady(kind, frame); });
  }
  Input::Install(*engine_);
  engine_->Own(std::make_unique<InputWakesDrawing>());
  engine_->Own(std::make_unique<WebRequests>());
  PlayerPrefs::Install(*engine_);
  render_ = InstallEngineSystems(*engine_, {options_.headless, std::move(renderDevice)});
  // A window that wakes at its next input lets a still, untouched app sleep a few frames at a time.
  if (!options_.headless && rawDevice->CanWaitForEvents()) {
    engine_->SetWakeWait([rawDevice](std::chrono::steady_clock::time_point until) {
      const double seconds = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
      rawDevice->WaitForEvents(seconds);
    });
  }
  // Headless frames are drawn now and then (texts and textures stay fresh);
  // screenshots draw the current frame whenever they are taken. They are drawn
  // whether or not they changed: the virtual clock runs as fast as frames go, and
  // work done on other threads (a host lookup) must meet a scripted session at the
  // same virtual time as it always did.
  if (options_.headless) {
    render_->SetDrawInterval(10);
    render_->SetSkipUnchanged(false);
  }
  DesktopPlatformOptions platform;
  platform.launchUrl = options_.launchUrl;
  InstallPlatformServices(*engine_, platform);
  if (script_)
    script_->SetScreenshot([this](const std::string& path) {
      if (!render_->CaptureTo(path)) return false;
      // The replay takes it again in the same frame, to be compared with this one.
      if (recorder_) recorder_->NoteScreenshot(path, Handover::Frame());
      return true;
    });
  if (options_.slowFramesMs > 0) engine_->Own(std::make_unique<SlowFrames>(options_.slowFramesMs));
  // The pictures and sounds only the scene that went held are freed with it, not minutes later,
  // and so is the memory they (and the scene's other work, such as a video) took.
  SceneManager::AddSceneLoadedListener([](const Scene&) {
    if (int released = Resources::UnloadUnusedAssets(); released > 0)
      Log::Debug(Format("released {0} resources the last scene held", {std::to_string(released)}));
    ReturnFreedMemory();
  });
  ScriptPlayer::AddLocator(LocateCollider);
  ScriptPlayer::AddLocator(LocateRenderer);
  Log::Info("data folder: " + options_.dataDir);
  return true;
}

void Runtime::Run(long maxFrames) { engine_->Run(maxFrames); }

bool Runtime::Screenshot(const std::string& path) { return render_ && render_->CaptureTo(path); }

int Runtime::ExitCode() const { return Application::ExitCode(); }

}  // namespace engine
