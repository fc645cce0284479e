// The whole app on the headless software renderer at 1560 x 720 (SDL's software renderer drawing
// into the offscreen window's own framebuffer, so the figures are our drawing, not a GL stack):
//   BM_DrawnFrame/<scene>   one frame of the scene drawn and presented, nothing skipped
//   BM_StartUpToMenuFrame   a fresh app (window, systems, app set-up) to its first drawn menu frame
//   BM_StillMenuPresents    presents per second of a menu nobody touches, after a minute of it
//   BM_TouchAnsweredFrames  frames from a touch on that still menu to the frame that shows it
//   BM_AmbientLoadingScreen a slow load's loading screen (mascot and bubbles, ambient): presents a
//                           second while it plays, once nobody has touched it for 20 s, and after a
//                           touch; frames from the touch to the first frame that moves again
//   BM_IdleMenuFrame        the CPU time of one logic frame of a still, untouched menu
//   BM_ContentList10000     reading a 10,000-entry content list
// Run: build/bench/app_frames/bench_app_frames
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include <unistd.h>

#include "app/app_options.h"
#include "app/app_setup.h"
#include "app/dev/qb_scene_controller.h"
#include "app/util/patcher/qb_patch_data_container.h"
#include "app/util/patcher/qb_patcher_data_parsor.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/idle_clock.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/render/scene/render_system.h"
#include "engine/runtime/runtime.h"

namespace {
namespace fs = std::filesystem;

// One headless app with a scene loaded and settled.
class App {
 public:
  explicit App(const std::string& scene) : data_(fs::temp_directory_path() / ("tidelet-bench-" + std::to_string(::getpid()))) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::Log::SetConsole(false);
    engine::RuntimeOptions options;
    options.headless = true;
    options.width = 1560;
    options.height = 720;
    options.dataDir = data_.string();
    options.logLevel = engine::LogLevel::Error;
    options.assetRoots = Quorbel::DefaultAssetRoots();
    runtime_ = std::make_unique<engine::Runtime>(options);
    std::string error;
    if (!runtime_->Start(&error)) {
      ok_ = false;
      error_ = error;
      return;
    }
    Quorbel::AppOptions app;
    app.headless = true;
    app.server = "http://127.0.0.1:9";
    Quorbel::SetUpApp(*runtime_, app);
    engine::SceneManager::LoadScene(scene);
    // Loaded, and its entrance animations over.
    for (int i = 0; i < 600 && engine::SceneManager::GetActiveScene().name != scene; ++i) runtime_->Run(1);
    runtime_->Run(180);
    render_ = engine::RenderSystem::Current();
    // Every frame as a window draws them (a headless run draws every tenth, changed or not).
    render_->SetDrawInterval(1);
    render_->SetSkipUnchanged(true);
  }
  ~App() {
    runtime_.reset();
    std::error_code ec;
    fs::remove_all(data_, ec);
  }
  bool ok() const { return ok_ && render_; }
  const std::string& error() const { return error_; }
  engine::RenderSystem& render() { return *render_; }
  void Frames(long n) { runtime_->Run(n); }

 private:
  fs::path data_;
  std::unique_ptr<engine::Runtime> runtime_;
  engine::RenderSystem* render_ = nullptr;
  bool ok_ = true;
  std::string error_;
};

void BM_DrawnFrame(benchmark::State& state, const char* scene) {
  App app(scene);
  if (!app.ok()) {
    state.SkipWithError(("the app did not start: " + app.error()).c_str());
    return;
  }
  app.render().SetSkipUnchanged(false);
  for (auto _ : state) app.render().Render();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_DrawnFrame, MainScene, "MainScene")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawnFrame, BreadPreview, "BreadPreview")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawnFrame, BubblePreview, "BubblePreview")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawnFrame, CardPreview, "CardPreview")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawnFrame, SamplePreview, "SamplePreview")->Unit(benchmark::kMillisecond);

// Wall time from nothing to the first frame of the menu on the screen; each iteration is a whole
// start (the shutdown after it is not timed).
void BM_StartUpToFirstMenuFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  engine::Log::SetConsole(false);
  int round = 0;
  for (auto _ : state) {
    const fs::path data = fs::temp_directory_path() / ("tidelet-bench-start-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(round++));
    engine::RuntimeOptions options;
    options.headless = true;
    options.width = 1560;
    options.height = 720;
    options.dataDir = data.string();
    options.logLevel = engine::LogLevel::Error;
    options.assetRoots = Quorbel::DefaultAssetRoots();
    auto runtime = std::make_unique<engine::Runtime>(options);
    std::string error;
    if (!runtime->Start(&error)) {
      state.SkipWithError(("the app did not start: " + error).c_str());
      return;
    }
    Quorbel::AppOptions app;
    app.headless = true;
    app.server = "http://127.0.0.1:9";
    Quorbel::SetUpApp(*runtime, app);
    engine::SceneManager::LoadScene("MainScene");
    engine::RenderSystem* render = engine::RenderSystem::Current();
    long drawnBefore = 0;
    for (int i = 0; i < 600; ++i) {
      drawnBefore = render->framesDrawn();
      runtime->Run(1);
      if (engine::SceneManager::GetActiveScene().name == "MainScene") break;
    }
    // The frame after the load draws the menu (headless runs draw now and then: force it).
    render->SetDrawInterval(1);
    runtime->Run(1);
    benchmark::DoNotOptimize(render->framesDrawn() - drawnBefore);
    state.PauseTiming();
    runtime.reset();
    std::error_code ec;
    fs::remove_all(data, ec);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToFirstMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// A menu nobody touches: after a minute of it, one iteration is one second of frames, and the
// figure is how many of them were presented (0 is right: nothing moves).
void BM_StillMenuPresents(benchmark::State& state) {
  App app("MainScene");
  if (!app.ok()) {
    state.SkipWithError(("the app did not start: " + app.error()).c_str());
    return;
  }
  app.Frames(60 * 60);
  long presented = 0, seconds = 0;
  for (auto _ : state) {
    long before = app.render().framesDrawn();
    app.Frames(60);
    presented += app.render().framesDrawn() - before;
    ++seconds;
  }
  state.counters["presents_per_s"] = static_cast<double>(presented) / static_cast<double>(seconds);
}
BENCHMARK(BM_StillMenuPresents)->Unit(benchmark::kMillisecond)->Iterations(20);

// A touch on that still menu (a press on the settings button, which shows it pressed) and the
// frames until a frame shows it: 1 is the frame that read the touch.
void BM_TouchAnsweredFrames(benchmark::State& state) {
  App app("MainScene");
  if (!app.ok()) {
    state.SkipWithError(("the app did not start: " + app.error()).c_str());
    return;
  }
  long worst = 0, total = 0, touches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    app.Frames(120);  // still again, checked every few frames
    state.ResumeTiming();
    long before = app.render().framesDrawn();
    engine::Input::QueuePointer(engine::PointerPhase::Down, 0, {60, 60}, false);
    long frames = 0;
    while (app.render().framesDrawn() == before && frames < 60) {
      app.Frames(1);
      ++frames;
    }
    engine::Input::QueuePointer(engine::PointerPhase::Cancel, 0, {60, 60}, false);
    app.Frames(1);
    worst = std::max(worst, frames);
    total += frames;
    ++touches;
  }
  state.counters["frames_to_answer_mean"] = static_cast<double>(total) / static_cast<double>(touches);
  state.counters["frames_to_answer_worst"] = static_cast<double>(worst);
}
BENCHMARK(BM_TouchAnsweredFrames)->Unit(benchmark::kMillisecond)->Iterations(10);

// A load that takes minutes (a slow disk, simulated) leaves the loading screen up: its mascot and
// bubbles play for 20 s, wind down and stop, and the screen presents nothing until a touch, which
// makes them move again in the frame that reads it.
void BM_AmbientLoadingScreen(benchmark::State& state) {
  App app("MainScene");
  if (!app.ok()) {
    state.SkipWithError(("the app did not start: " + app.error()).c_str());
    return;
  }
  engine::SceneManager::SetSimulatedLoadSeconds(3600);
  Quorbel::Dev::QBSceneController::LoadingGameScene("bread");
  app.Frames(2);
  auto* controller = Quorbel::Dev::QBSceneController::Instance();
  engine::GameObject* loading = controller ? controller->loadingObj.get() : nullptr;
  if (!loading || !loading->activeInHierarchy()) {
    state.SkipWithError("the loading screen did not show");
    return;
  }
  engine::Transform* mascot = loading->transform()->Find("Mascot");
  auto presentsPerSecond = [&](long seconds) {
    const long before = app.render().framesDrawn();
    app.Frames(60 * seconds);
    return static_cast<double>(app.render().framesDrawn() - before) / static_cast<double>(seconds);
  };
  double playing = 0, stopped = 0, woken = 0, toMotion = 0;
  long rounds = 0;
  for (auto _ : state) {
    // The clock starts afresh with the touch that ends each round (and the load, at first).
    playing += presentsPerSecond(15);           // 0-15 s untouched
    app.Frames(60 * 7);                          // past 20 s and the second it takes to stop
    stopped += presentsPerSecond(5);             // 22-27 s
    const engine::Vector3 still = mascot ? mascot->localScale() : engine::Vector3{};
    engine::Input::QueuePointer(engine::PointerPhase::Down, 0, {780, 600}, false);
    long frames = 0;
    do {
      app.Frames(1);
      ++frames;
    } while (mascot && mascot->localScale() == still && frames < 60);
    toMotion += static_cast<double>(frames);
    engine::Input::QueuePointer(engine::PointerPhase::Up, 0, {780, 600}, false);
    woken += presentsPerSecond(2);
    ++rounds;
  }
  const double n = static_cast<double>(rounds);
  state.counters["presents_per_s_playing"] = playing / n;
  state.counters["presents_per_s_after_20s"] = stopped / n;
  state.counters["frames_touch_to_motion"] = toMotion / n;
  state.counters["presents_per_s_after_touch"] = woken / n;
}
BENCHMARK(BM_AmbientLoadingScreen)->Unit(benchmark::kMillisecond)->Iterations(2);

// One logic frame of the menu once it is still and nobody has touched it for a while (drawing
// skipped, the screen compared every few frames), as CPU time: times 60 it is the share of a core
// the logic takes on an idle menu (a window adds polling its events and the audio thread).
void BM_IdleMenuFrame(benchmark::State& state) {
  App app("MainScene");
  if (!app.ok()) {
    state.SkipWithError(("the app did not start: " + app.error()).c_str());
    return;
  }
  app.Frames(60 * 25);
  if (engine::IdleClock* idle = engine::IdleClock::Current(); !idle || !idle->ambientPaused()) {
    state.SkipWithError("the menu is not idle after 25 s untouched");
    return;
  }
  const long drawnBefore = app.render().framesDrawn();
  for (auto _ : state) app.Frames(1);
  state.counters["presents"] = static_cast<double>(app.render().framesDrawn() - drawnBefore);
  state.counters["core_pct_at_60_fps"] = benchmark::Counter(static_cast<double>(state.iterations()) / 6000.0,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IdleMenuFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// A component to run the content-list reader on, as the patch run does.
class Holder : public engine::Component {};

void BM_ContentList10000(benchmark::State& state) {
  engine::Log::SetConsole(false);
  engine::Engine engine;
  engine::GameObject* object = engine::GameObject::Create("patcher");
  auto* holder = object->AddComponent<Holder>();
  nlohmann::json albums = nlohmann::json::array();
  for (int i = 0; i < 10000; ++i) {
    albums.push_back({{"album_item_id", 1000 + i / 2},
                      {"lang", i % 2 ? "EN" : "KO"},
                      {"data",
                       {{"size", 1000000 + i},
                        {"checksum", "5d41402abc4b2a76b9719d911017c592"},
                        {"url", "https://cdn.example.invalid/videos/" + std::to_string(1000 + i / 2) + ".mp4"}}}});
  }
  const std::string text = nlohmann::json{{"data", {{"album_list", albums}}}}.dump();
  Quorbel::Util::Patcher::QBPatcherDataParsor reader("1.0");
  for (auto _ : state) {
    // The reader runs at once up to its first wait: the list is read by then.
    engine::RoutineHandle handle = holder->StartRoutine(reader.CreateCdnDataList(text));
    benchmark::DoNotOptimize(Quorbel::Util::Patcher::QBPatchDataContainer::lstDLCInfo);
    handle.Stop();
  }
  const auto& read = Quorbel::Util::Patcher::QBPatchDataContainer::lstDLCInfo;
  state.counters["entries"] = read ? static_cast<double>(read->size()) : 0.0;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ContentList10000)->Unit(benchmark::kMillisecond);

}  // namespace
