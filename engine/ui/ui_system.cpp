/*
 * Drives the canvases through a frame: Input lays them out and routes pointers, then the render
 * system's passes draw them. The frame object is rebuilt by Prepare, and drawPrepared_ lets the
 * passes of one frame share a single rebuild. Install creates the system, hands it to the engine
 * and registers the passes, whose ids Shutdown needs to remove them again.
 */
#include "engine/ui/ui_system.h"

#include "engine/ui/cover_check.h"

#include <optional>

#include "engine/core/log.h"
#include "engine/data/component_registry.h"
#include "engine/input/input.h"
#include "engine/input/script_player.h"
#include "engine/render/scene/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"

namespace engine::ui {
namespace {
UISystem* current = nullptr;

// A scripted "tapobj" on a UI object lands on the centre of its rect.
std::optional<Vector2> LocateRect(GameObject& o) {
  // The cast fails for an object with a plain Transform; returning nullopt then tells the caller
  // that this locator has no point for it.
  auto* rt = dynamic_cast<RectTransform*>(o.transform());
  Vector2 window;
  if (!rt || !RectTransformUtility::CentreInWindow(rt, window)) return std::nullopt;
  return window;
}

// Where touch is supported only touches that began this frame count, and the mouse button is not
// consulted.
bool AnyPress() {
  if (Input::touchSupported()) {
    for (const Touch& t : Input::touches())
      if (t.phase == TouchPhase::Began) return true;
    return false;
  }
  return Input::GetMouseButtonDown(0);
}
}  // namespace

UISystem::UISystem() { current = this; }

UISystem::~UISystem() {
  // Cleared only if it still points here, so destroying an older system does not unset a newer
  // one.
  if (current == this) current = nullptr;
}

UISystem* UISystem::Current() { return current; }

void UISystem::Prepare() { frame_.Build(); }

void UISystem::Input() {
  // Built before any pointer is routed, so presses are tested against this frame's rects.
  Prepare();
  if (Input::blockedByModal()) {
    input_.ReleaseAll();  // a dialog above everything has the pointer now
  } else if (EventSystem* es = EventSystem::current(); es && es->isActiveAndEnabled()) {
    input_.Process(frame_, *es);
  } else {
    // Without an enabled EventSystem no pointer may stay held, or a press begun earlier would
    // linger.
    input_.ReleaseAll();
    // Warned once per system, and only when a press arrives while there are graphics it could have
    // been meant for.
    if (!warnedNoEventSystem_ && AnyPress() && frame_.graphicCount() > 0) {
      warnedNoEventSystem_ = true;
      Log::Warning("UI: a press came while canvases are shown but no EventSystem is enabled; the UI takes no presses");
    }
  }
  // Scene code can still move things before drawing, so the layout made here does not count for
  // the draw passes.
  drawPrepared_ = false;
}

void UISystem::EndFrame() { drawPrepared_ = false; }

// The passes capture a raw pointer to this system, so they must leave the render system before it
// is destroyed.
void UISystem::Shutdown() {
  if (RenderSystem* rs = RenderSystem::Current())
    for (int id : passes_) rs->RemovePass(id);
  passes_.clear();
  input_ = PointerInput();
  if (current == this) current = nullptr;
}

void UISystem::RaycastAll(Vector2 screen, std::vector<RaycastResult>& out) {
  Prepare();
  // The caller may change the scene after its query, so the next draw pass builds again even if
  // one had already prepared.
  drawPrepared_ = false;
  frame_.Raycast(screen, out, false);
}

// The first pass to draw does the layout; with two cameras and an overlay, the other two passes
// reuse it until Input, EndFrame or RaycastAll clears the flag.
void UISystem::PrepareForDrawing() {
  if (drawPrepared_) return;
  Prepare();
  drawPrepared_ = true;
}

void UISystem::DrawOverlays(RenderContext& render) {
  PrepareForDrawing();
  // A null camera selects the overlay canvases.
  frame_.Draw(render, nullptr);
}

void UISystem::DrawCamera(RenderContext& render, Camera& camera) {
  PrepareForDrawing();
  frame_.Draw(render, &camera);
}

UISystem* UI::Install(Engine& engine) {
  // One UI system per engine: a second would dispatch every press twice.
  if (UISystem* existing = UISystem::Current()) return existing;
  // The engine owns the system; the pointer kept here and in the passes does not.
  UISystem* ui = engine.Own(std::make_unique<UISystem>());
  // The render system must be installed first: without one no passes are added, and a later
  // Install returns the existing system before reaching this point.
  if (RenderSystem* rs = RenderSystem::Current()) {
    ui->passes_.push_back(rs->AddCameraPass([ui](RenderContext& r, Camera& c) { ui->DrawCamera(r, c); }));
    ui->passes_.push_back(rs->AddOverlayPass([ui](RenderContext& r) { ui->DrawOverlays(r); }));
  }
  ScriptPlayer::AddLocator(LocateRect);
  ScriptPlayer::SetCoverCheck(CoverFaultNow);
  return ui;
}

// The strings are the component type names the registry knows, so renaming one breaks the data
// that uses it.
void RegisterUIComponents() {
  ComponentRegistry::Add<RectTransform>("RectTransform");
  ComponentRegistry::Add<Canvas>("Canvas");
  ComponentRegistry::Add<CanvasScaler>("CanvasScaler");
  ComponentRegistry::Add<CanvasGroup>("CanvasGroup");
  ComponentRegistry::Add<Image>("Image");
  ComponentRegistry::Add<RawImage>("RawImage");
  ComponentRegistry::Add<Text>("Text");
  ComponentRegistry::Add<Mask>("Mask");
  ComponentRegistry::Add<RectMask2D>("RectMask2D");
  ComponentRegistry::Add<Button>("Button");
  ComponentRegistry::Add<Toggle>("Toggle");
  ComponentRegistry::Add<ToggleGroup>("ToggleGroup");
  ComponentRegistry::Add<Slider>("Slider");
  ComponentRegistry::Add<ScrollRect>("ScrollRect");
  ComponentRegistry::Add<Dropdown>("Dropdown");
  ComponentRegistry::Add<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  ComponentRegistry::Add<VerticalLayoutGroup>("VerticalLayoutGroup");
  ComponentRegistry::Add<GridLayoutGroup>("GridLayoutGroup");
  ComponentRegistry::Add<ContentSizeFitter>("ContentSizeFitter");
  ComponentRegistry::Add<LayoutElement>("LayoutElement");
  ComponentRegistry::Add<EventSystem>("EventSystem");
}

}  // namespace engine::ui
