// The UI's part of the frame. In the input phase (after Input::BeginFrame,
// so install it after Input::Install) it brings every canvas up to date (root
// sizes, rects, layout) and, while an EventSystem is enabled, routes this
// frame's pointers to the UI. Before drawing it lays out again (scene code
// ran in between) and draws: overlay canvases as an overlay pass of the
// render system, camera canvases in the camera pass of their camera, after
// that camera's world sprites.
//
//   RegisterUIComponents();       // once, with the other registrations
//   Input::Install(engine);
//   RenderSystem::Install(engine, std::move(device));
//   UI::Install(engine);          // also adds the passes and the script locator
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/canvas_frame.h"
#include "engine/ui/pointer_input.h"

namespace engine {
class RenderContext;
class Camera;
}  // namespace engine

namespace engine::ui {

class UISystem : public System {
 public:
  UISystem();
  ~UISystem() override;
  /// The installed UI system, or nullptr.
  static UISystem* Current();

  void Input() override;
  void EndFrame() override;
  void Shutdown() override;

  /// Brings canvases, rects and layout up to date now.
  void Prepare();
  bool IsPointerOverGameObject(int pointerId) const { return input_.IsOver(pointerId); }
  /// Every raycast-target graphic under a screen point, topmost first (from an up-to-date walk).
  void RaycastAll(Vector2 screen, std::vector<RaycastResult>& out);
  /// The event data of a pointer that is down or hovering, or nullptr.
  const PointerEventData* PointerData(int pointerId) const { return input_.Find(pointerId); }
  const CanvasFrame& frame() const { return frame_; }

  /// Draw passes (the render system calls them through Install's registrations).
  void DrawOverlays(RenderContext& render);
  void DrawCamera(RenderContext& render, Camera& camera);

 private:
  friend class UI;
  void PrepareForDrawing();

  CanvasFrame frame_;
  PointerInput input_;
  bool drawPrepared_ = false;
  bool warnedNoEventSystem_ = false;
  std::vector<int> passes_;
};

class UI {
 public:
  /// Adds the UI system to the engine, its draw passes to the current render
  /// system (if any) and a locator that lets scripted sessions tap UI objects.
  static UISystem* Install(Engine& engine);
};

/// Registers every UI component type with the component registry.
void RegisterUIComponents();

}  // namespace engine::ui
