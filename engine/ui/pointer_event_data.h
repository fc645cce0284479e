// What event handlers receive about a pointer (a finger, or the mouse as
// pointer 0 when the device has no touch screen), and the handler interfaces
// a component implements to take UI events. A handler is called when its
// component is enabled on an active object under no CanvasGroup that stops
// interaction. Positions are screen pixels with the origin at the bottom-left.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
}

namespace engine::ui {

class Graphic;
class Canvas;

/// One graphic hit by a raycast.
struct RaycastResult {
  Ref<GameObject> gameObject;
  Graphic* graphic = nullptr;  // valid in the frame of the raycast
  Canvas* canvas = nullptr;    // the sorting canvas it belongs to; same lifetime
  Vector2 screenPosition;
  int sortingOrder = 0;
  int depth = 0;  // draw index within its canvas: larger is on top
  bool isValid() const { return gameObject.get() != nullptr; }
};

class PointerEventData {
 public:
  int pointerId = 0;
  Vector2 position;       // now
  Vector2 delta;          // since the previous frame
  Vector2 pressPosition;  // where it went down
  float clickTime = 0;    // unscaled time of the last click
  int clickCount = 0;

  /// The object under the pointer that took the enter event.
  Ref<GameObject> pointerEnter;
  /// The object that took the press (the handler found above the pressed graphic).
  Ref<GameObject> pointerPress;
  /// The graphic's object that was pressed, whether it handles presses or not.
  Ref<GameObject> rawPointerPress;
  /// The last object pressed (kept after release).
  Ref<GameObject> lastPress;
  /// The object that takes the drag events of this press.
  Ref<GameObject> pointerDrag;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  /// Objects under the pointer that got an enter event and no exit yet.
  std::vector<Ref<GameObject>> hovered;

  bool eligibleForClick = false;
  bool dragging = false;
  /// Drags begin only past the event system's threshold (sliders turn this off).
  bool useDragThreshold = true;

  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
  /// Marks the event as handled (handlers may check it; the dispatch does not).
  void Use() { used_ = true; }
  bool used() const { return used_; }
  void Reset() { used_ = false; }
  /// The camera of the canvas that was pressed / entered (nullptr for an overlay).
  Camera* pressEventCamera() const;
  Camera* enterEventCamera() const;

 private:
  bool used_ = false;
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
/// Released over the same object that took the press, without a drag in between.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
/// Called at the press on the object that would take the drag (before any threshold).
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
/// Released over this object at the end of a drag that began elsewhere.
class IDropHandler {
 public:
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& eventData) = 0;
};

}  // namespace engine::ui
