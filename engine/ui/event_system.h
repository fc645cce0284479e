// The scene's event system: while one is enabled, the UI system routes every
// pointer (each finger when the device has a touch screen, else the mouse as
// pointer 0) to the topmost raycast-target graphic under it. Without an
// enabled EventSystem the UI draws but takes no presses. When several exist,
// the first enabled one is current.
//
// Topmost means: overlay canvases above camera canvases; canvases by
// sortingOrder (camera canvases by their camera's depth first); within a
// canvas, children above parents and later siblings above earlier ones.
// Graphics with raycastTarget off, under a CanvasGroup that does not block
// raycasts, or outside a mask above them are passed through.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/ui/pointer_event_data.h"

namespace engine::ui {

class EventSystem : public Component {
 public:
  const char* TypeName() const override { return "EventSystem"; }
  /// "pixelDragThreshold".
  void Deserialize(FieldReader& in) override;
  void OnEnable() override;
  void OnDisable() override;

  /// Screen pixels a pointer must travel before a drag begins.
  int pixelDragThreshold = 10;

  /// The current event system, or nullptr.
  static EventSystem* current();

  /// Whether the pointer (a finger id, or 0 for the mouse) is over a UI graphic
  /// that takes presses, as of this frame's input.
  bool IsPointerOverGameObject(int pointerId = 0) const;
  /// Every raycast-target graphic under a screen point, topmost first.
  void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& out) const;

  /// The selectable last pressed, or nullptr.
  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* object) { selected_ = object; }

 private:
  Ref<GameObject> selected_;
};

}  // namespace engine::ui
