// One frame of a busy UI of 300 graphics with a finger dragging over it: a
// scrolling strip of labelled buttons (mostly off screen, culled), or 300
// graphics all on screen. The budget is 0.5 ms a frame for the UI's own work
// (layout, the canvas walk, raycasts and events, draw submission); the device
// here only counts what it is asked to draw, so the rasteriser is not
// measured. BM_UIFrameSoftware shows the same frame on the headless SDL
// software renderer for comparison.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/render/render_device.h"
#include "engine/render/scene/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/event_system.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace {
using namespace engine;
using namespace engine::ui;

// Steps a whole engine with a UI in it and reports the time, the graphics and the draw calls of a
// frame. Both benchmarks share RunFrames, which installs input, rendering and UI on a fresh
// Engine, builds one of two scenes, lets it settle, and then queues one pointer move before each
// timed frame. BM_UIFrame gives it a CountingDevice with NullTextures, so drawing costs next to
// nothing and a kept raw pointer can read the counter. BM_UIFrameSoftware gives it a headless
// device from RenderDevice::Create and no counter.
class NullTexture : public Texture {
 public:
  NullTexture(int w, int h) : Texture(w, h, false) {}
  // Reports success without looking at the pixels, so a caller that checks the result carries on
  // as it would with a working texture.
  bool Update(const engine::Image&) override { return true; }
  void SetBlendMode(BlendMode) override {}
};

// Takes every call and draws nothing; counts the triangles' calls.
class CountingDevice : public RenderDevice {
 public:
  int Width() const override { return 1560; }
  int Height() const override { return 720; }
  bool Headless() const override { return true; }
  std::string RendererName() const override { return "counting"; }
  // Only the size is taken from the image; the pixels are not kept.
  std::shared_ptr<Texture> CreateTexture(const engine::Image& i) override { return std::make_shared<NullTexture>(i.width, i.height); }
  std::shared_ptr<Texture> CreateRenderTarget(int w, int h) override { return std::make_shared<NullTexture>(w, h); }
  // Answers true but switches nothing: RenderTarget() goes on returning null.
  bool SetRenderTarget(Texture*) override { return true; }
  Texture* RenderTarget() const override { return nullptr; }
  void BeginFrame(Color) override {}
  void Clear(Color) override {}
  void SetViewport(Rect) override {}
  void ResetViewport() override {}
  void SetClipRect(Rect) override {}
  void ResetClipRect() override {}
  // The one call that is counted; FillRect and Clear leave the counter alone.
  void DrawGeometry(const Texture*, const Vertex*, int, const int*, int) override { ++draws; }
  void FillRect(Rect, Color, BlendMode) override {}
  bool ReadPixels(engine::Image&) override { return false; }
  bool ReadPixels(Texture&, engine::Image&) override { return false; }
  void EndFrame() override {}
  void ToggleFullscreen() override {}
  bool IsFullscreen() const override { return false; }
  void SetTitle(const std::string&) override {}
  void PollEvents(std::vector<DeviceEvent>&) override {}
  // Never reset, so a reader has to take the difference from an earlier value, as RunFrames does.
  long draws = 0;
};

// Callers use it in two ways: spread anchors with a zero size for a rect that fills a share of its
// parent, and equal anchors with a real size for a button or an icon.
RectTransform* MakeRect(const char* name, Transform* parent, Vector2 aMin, Vector2 aMax, Vector2 size, Vector2 pos) {
  GameObject* o = GameObject::CreateWith<RectTransform>(name, parent);
  // The cast holds because CreateWith<RectTransform> made the object with that transform type.
  auto* rt = static_cast<RectTransform*>(o->transform());
  rt->SetAnchorMin(aMin);
  rt->SetAnchorMax(aMax);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return rt;
}

// A scrolling strip of 100 labelled buttons over a grid of 100 icons: most
// of the strip is off screen, as in the menu.
void BuildStrip() {
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  GameObject* root = GameObject::CreateWith<RectTransform>("Canvas");
  root->AddComponent<Canvas>();
  root->AddComponent<CanvasScaler>()->matchWidthOrHeight = 1;
  Transform* canvas = root->transform();

  RectTransform* view = MakeRect("Scroll View", canvas, {0, 0.5f}, {1, 1}, {0, 0}, {0, 0});
  // This backdrop is a graphic too: with 100 buttons, 100 labels and 100 icons the scene builds
  // 301.
  view->gameObject()->AddComponent<engine::ui::Image>()->color = {1, 1, 1, 0.2f};
  view->gameObject()->AddComponent<RectMask2D>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  // Both horizontal anchors and the pivot set below lie on the left edge, so the content grows to
  // the right as it gets wider.
  RectTransform* content = MakeRect("Content", view, {0, 0}, {0, 1}, {0, 0}, {0, 0});
  content->SetPivot({0, 0.5f});
  auto* row = content->gameObject()->AddComponent<HorizontalLayoutGroup>();
  row->spacing = 20;
  // Leaves each button its own width of 240. The fitter below then sizes the content to the row:
  // 100 * 240 + 99 * 20 = 25980 units before any padding, far wider than the screen.
  row->childControlWidth = false;
  row->childForceExpandWidth = false;
  content->gameObject()->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = content;
  scroll->vertical = false;
  for (int i = 0; i < 100; ++i) {
    RectTransform* b = MakeRect("game", content, {0, 0}, {0, 0}, {240, 300}, {0, 0});
    b->gameObject()->AddComponent<engine::ui::Image>()->color = {0.3f, 0.6f, 1, 1};
    b->gameObject()->AddComponent<Button>();
    RectTransform* label = MakeRect("label", b, {0, 0}, {1, 0.3f}, {0, 0}, {0, 0});
    auto* text = label->gameObject()->AddComponent<Text>();
    text->SetText("Game " + std::to_string(i));
    text->fontSize = 36;
    text->alignment = TextAnchor::MiddleCenter;
    // Keeps the label out of raycasts, so the pointer meets the button beneath it.
    text->raycastTarget = false;
  }
  RectTransform* panel = MakeRect("Icons", canvas, {0, 0}, {1, 0.5f}, {0, 0}, {0, 0});
  auto* grid = panel->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = {60, 60};
  grid->spacing = {8, 8};
  for (int i = 0; i < 100; ++i) MakeRect("icon", panel, {0, 0}, {0, 0}, {60, 60}, {0, 0})->gameObject()->AddComponent<engine::ui::Image>();
}

// 300 graphics all on screen: a grid of 200 icons and 50 labelled buttons.
void BuildAllVisible() {
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  GameObject* root = GameObject::CreateWith<RectTransform>("Canvas");
  root->AddComponent<Canvas>();
  root->AddComponent<CanvasScaler>()->matchWidthOrHeight = 1;
  Transform* canvas = root->transform();
  RectTransform* panel = MakeRect("Icons", canvas, {0, 0.3f}, {1, 1}, {0, 0}, {0, 0});
  auto* grid = panel->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = {60, 40};
  grid->spacing = {6, 6};
  for (int i = 0; i < 200; ++i) MakeRect("icon", panel, {0, 0}, {0, 0}, {60, 60}, {0, 0})->gameObject()->AddComponent<engine::ui::Image>();
  RectTransform* bar = MakeRect("Buttons", canvas, {0, 0}, {1, 0.3f}, {0, 0}, {0, 0});
  auto* cells = bar->gameObject()->AddComponent<GridLayoutGroup>();
  cells->cellSize = {150, 50};
  cells->spacing = {4, 4};
  // Each pass adds two graphics, an image and a label, so 200 icons + 50 * 2 = 300 in all.
  for (int i = 0; i < 50; ++i) {
    RectTransform* b = MakeRect("btn", bar, {0, 0}, {0, 0}, {150, 50}, {0, 0});
    b->gameObject()->AddComponent<engine::ui::Image>();
    b->gameObject()->AddComponent<Button>();
    RectTransform* label = MakeRect("label", b, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* text = label->gameObject()->AddComponent<Text>();
    text->SetText("Button " + std::to_string(i));
    text->fontSize = 24;
    text->alignment = TextAnchor::MiddleCenter;
    text->raycastTarget = false;
  }
}

// counter must point at the very device passed in, or be null when draws are not counted.
// Ownership of the device moves away here, and counter is read only while the local engine is
// still alive.
void RunFrames(benchmark::State& state, std::unique_ptr<RenderDevice> device, CountingDevice* counter) {
  Log::SetConsole(false);
  // Screen and Input hold static state that outlives a run, and the benchmark library may call
  // this function several times, so both are reset before use.
  Screen::Reset();
  RegisterUIComponents();
  Engine engine;
  Input::Reset();
  Input::Install(engine);
  RenderSystem::Install(engine, std::move(device));
  UISystem* ui = UI::Install(engine);
  if (state.range(0) == 0)
    BuildStrip();
  else
    BuildAllVisible();
  for (int i = 0; i < 3; ++i) engine.StepFrame();  // texts rasterised, layout settled
  // The press gets a frame of its own, so the timed moves belong to a drag already under way. No
  // release is queued.
  Input::QueuePointer(PointerPhase::Down, 0, {800, 200}, false);
  engine.StepFrame();
  long frames = 0;
  // Baseline that keeps the draws of the settling frames out of the average.
  long draws0 = counter ? counter->draws : 0;
  for (auto _ : state) {
    // The first timed frame moves to 760, the next back to 800, and so on. Each frame therefore
    // sees a real 40 pixel move, and the finger never wanders off however long the run is.
    float x = (frames++ % 2) ? 800 : 760;
    Input::QueuePointer(PointerPhase::Move, 0, {x, 200}, false);
    engine.StepFrame();
  }
  state.SetLabel(state.range(0) == 0 ? "scrolling strip" : "all on screen");
  state.counters["graphics"] = static_cast<double>(ui->frame().graphicCount());
  // The check on frames avoids a division by zero when the loop never ran.
  if (counter && frames > 0) state.counters["draws/frame"] = static_cast<double>(counter->draws - draws0) / frames;
}

void BM_UIFrame(benchmark::State& state) {
  auto device = std::make_unique<CountingDevice>();
  // Taken before the move below, which leaves device empty.
  CountingDevice* counter = device.get();
  RunFrames(state, std::move(device), counter);
}
BENCHMARK(BM_UIFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_UIFrameSoftware(benchmark::State& state) {
  // Has to come before the device is created, since SDL reads the variable when it starts its
  // video driver.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  DeviceOptions options;
  options.headless = true;
  auto device = RenderDevice::Create(options);
  if (!device) {
    state.SkipWithError("no headless device");
    return;
  }
  RunFrames(state, std::move(device), nullptr);
}
BENCHMARK(BM_UIFrameSoftware)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
