/*
 * Runs each pointer through a raycast on the canvas frame and turns what it hits into calls on
 * event handlers. Step refreshes the pointer's record, then runs press, release, or hover and drag
 * on it; the records in pointers_ carry the state from one frame to the next. Press fills in the
 * press target, drag target and click eligibility that Release and Drag read later. ExitAndEnter
 * keeps the list of hovered objects in step with the object under the pointer.
 */
#include "engine/ui/pointer_input.h"

#include <algorithm>
#include <vector>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_frame.h"
#include "engine/ui/event_system.h"
#include "engine/ui/execute_events.h"
#include "engine/ui/selectable.h"

namespace engine::ui {
namespace {
constexpr float kDoubleClickSeconds = 0.3f;

// Gives nullptr when the hit has no object or no canvas, so callers can't count on a camera.
Camera* CameraOf(const RaycastResult& r) { return r.gameObject && r.canvas ? r.canvas->mappingCamera() : nullptr; }
}  // namespace

Camera* PointerEventData::pressEventCamera() const { return CameraOf(pointerPressRaycast); }
Camera* PointerEventData::enterEventCamera() const { return CameraOf(pointerCurrentRaycast); }

bool PointerInput::IsOver(int pointerId) const {
  auto it = over_.find(pointerId);
  return it != over_.end() && it->second;
}

// The result points into pointers_, so it holds only until that record is erased, which for a
// finger is when it lifts.
const PointerEventData* PointerInput::Find(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

void PointerInput::Process(const CanvasFrame& frame, EventSystem& system) {
  // Step fills this again, so IsOver speaks only of pointers stepped in the latest call. A finger
  // that ended in that call still has its entry.
  over_.clear();
  bool touch = Input::touchSupported();
  if (touch != touchMode_) {
    ReleaseAll();  // the mouse stood in for finger 0 until the first touch
    touchMode_ = touch;
  }
  if (touch) {
    std::vector<int> seen;
    for (const Touch& t : Input::touches()) {
      bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
      // Fingers pass false for hover, so Release sends their exits; the mouse passes true further
      // down and stays over its object.
      Step(t.fingerId, t.position, t.phase == TouchPhase::Began, ended, t.phase == TouchPhase::Canceled, false, frame,
           system);
      // An ended finger loses its record, so when the same id comes down again it starts with a
      // zero delta.
      if (ended)
        pointers_.erase(t.fingerId);
      else
        seen.push_back(t.fingerId);
    }
    // A finger the input no longer reports is gone without an end: cancel it.
    std::vector<int> lost;
    // The ids are collected first, because erasing from pointers_ inside this loop would
    // invalidate its iterator.
    for (auto& [id, data] : pointers_)
      if (std::find(seen.begin(), seen.end(), id) == seen.end()) lost.push_back(id);
    for (int id : lost) {
      Release(pointers_[id], true, false);
      pointers_.erase(id);
    }
    return;
  }
  Vector3 m = Input::mousePosition();
  Vector2 mouse{m.x, m.y};
  // No hovering before the mouse has moved or pressed: a headless run has no
  // mouse, and its resting position would enter whatever lies at the corner.
  if (!mouseLooked_) {
    mouseLooked_ = true;
    firstMouse_ = mouse;
  }
  bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
  // Once set, mouseSeen_ stays set: the mouse goes on hovering even if it returns to its first
  // position.
  if (!mouseSeen_ && (down || up || Input::GetMouseButton(0) || !(mouse == firstMouse_))) mouseSeen_ = true;
  if (!mouseSeen_) return;
  Step(0, mouse, down, up, false, true, frame, system);
}

void PointerInput::Step(int id, Vector2 position, bool pressed, bool released, bool canceled, bool hover,
                        const CanvasFrame& frame, EventSystem& system) {
  // A new record has no earlier position, so its delta is zero instead of a jump from the origin.
  auto [it, fresh] = pointers_.try_emplace(id);
  PointerEventData& data = it->second;
  data.Reset();
  data.pointerId = id;
  data.delta = fresh ? Vector2{} : position - data.position;
  data.position = position;
  std::vector<RaycastResult> hits;
  frame.Raycast(position, hits, true);
  data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  over_[id] = !hits.empty();
  GameObject* current = data.pointerCurrentRaycast.gameObject.get();

  if (pressed) {
    data.eligibleForClick = true;
    data.delta = {};
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // Enter goes out before down, so a finger has entered the object by the time it presses it.
    ExitAndEnter(data, current);
    Press(data, system);
  }
  // Not an else: when the button goes down and up within one frame, the press runs first and the
  // click still comes through.
  if (released) {
    Release(data, canceled, hover);
    return;
  }
  // A finger that came down on nothing does not enter the objects it slides over, while the mouse
  // hovers with or without a press.
  if (hover || data.pointerPress || data.pointerDrag || data.rawPointerPress) ExitAndEnter(data, current);
  Drag(data, system.pixelDragThreshold);
}

void PointerInput::Press(PointerEventData& data, EventSystem& system) {
  GameObject* current = data.pointerCurrentRaycast.gameObject.get();
  // The press target is whatever took the down event, or else the click handler, so an object that
  // handles only clicks can still be clicked.
  GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(current, data, &IPointerDownHandler::OnPointerDown);
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
  float now = Time::unscaledTime();
  // Each press is measured from the one before: presses on one object at 0, 0.2 and 0.4 seconds
  // count 1, 2 and 3. Another object or a longer gap starts again at 1.
  if (pressed && pressed == data.lastPress.get() && now - data.clickTime < kDoubleClickSeconds)
    ++data.clickCount;
  else
    data.clickCount = 1;
  data.clickTime = now;
  data.pointerPress = pressed;
  data.rawPointerPress = current;
  data.lastPress = pressed;
  GameObject* dragTarget = ExecuteEvents::GetEventHandler<IDragHandler>(current);
  data.pointerDrag = dragTarget;
  // Sent at the press, before any movement. ScrollRect stops its glide here, and a handler may
  // clear useDragThreshold to begin dragging at the first movement.
  if (dragTarget)
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(dragTarget, data,
                                                            &IInitializePotentialDragHandler::OnInitializePotentialDrag);
  bool selectable = pressed && pressed->GetComponent<Selectable>() != nullptr;
  system.SetSelectedGameObject(selectable ? pressed : nullptr);
}

// Sends up, then click or drop, then end-drag, then the exits. A canceled release skips click and
// drop, but still answers an open down with up and a begun drag with end-drag.
void PointerInput::Release(PointerEventData& data, bool canceled, bool hover) {
  GameObject* current = data.pointerCurrentRaycast.gameObject.get();
  if (GameObject* pressed = data.pointerPress.get())
    ExecuteEvents::Execute<IPointerUpHandler>(pressed, data, &IPointerUpHandler::OnPointerUp);
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
  // Read again, because the up handler has run in between and may have changed the target.
  GameObject* pressed = data.pointerPress.get();
  // A click needs the pointer to lift over the same click handler that was pressed. Failing that,
  // a running drag becomes a drop on what lies below.
  if (pressed && pressed == clickHandler && data.eligibleForClick && !canceled) {
    ExecuteEvents::Execute<IPointerClickHandler>(pressed, data, &IPointerClickHandler::OnPointerClick);
  } else if (data.pointerDrag && data.dragging && !canceled) {
    ExecuteEvents::ExecuteHierarchy<IDropHandler>(current, data, &IDropHandler::OnDrop);
  }
  data.eligibleForClick = false;
  data.pointerPress.reset();
  data.rawPointerPress.reset();
  if (GameObject* drag = data.pointerDrag.get(); drag && data.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(drag, data, &IEndDragHandler::OnEndDrag);
  data.dragging = false;
  data.pointerDrag.reset();
  // A finger leaves everything when it lifts; the mouse stays over what it is over.
  ExitAndEnter(data, hover ? current : nullptr);
}

void PointerInput::Drag(PointerEventData& data, int threshold) {
  GameObject* drag = data.pointerDrag.get();
  if (!drag || !data.IsPointerMoving()) return;
  if (!data.dragging) {
    float t = static_cast<float>(threshold);
    // Squares save a root: with a threshold of 10, a pointer moved by (6, 8) gives 100, which is
    // not below 100, so the drag begins.
    if (data.useDragThreshold && (data.pressPosition - data.position).sqrMagnitude() < t * t) return;
    ExecuteEvents::Execute<IBeginDragHandler>(drag, data, &IBeginDragHandler::OnBeginDrag);
    data.dragging = true;
  }
  // The drag belongs to another object than the press: the press ends without a click.
  if (GameObject* pressed = data.pointerPress.get(); pressed != data.pointerDrag.get()) {
    if (pressed) ExecuteEvents::Execute<IPointerUpHandler>(pressed, data, &IPointerUpHandler::OnPointerUp);
    data.eligibleForClick = false;
    data.pointerPress.reset();
    data.rawPointerPress.reset();
  }
  if (GameObject* d = data.pointerDrag.get()) ExecuteEvents::Execute<IDragHandler>(d, data, &IDragHandler::OnDrag);
}

// Going from button A to button B in the same panel, the chain is B, panel: A gets its exit, the
// panel is kept without any event, then B gets its enter.
void PointerInput::ExitAndEnter(PointerEventData& data, GameObject* target) {
  // With no target the work is done only if hovered is empty too; objects still listed there are
  // owed an exit.
  if (data.pointerEnter.get() == target && (target || data.hovered.empty())) return;
  // Hovered afterwards: the target and every object above it. Objects that
  // stop being hovered get their exit first, then the new ones their enter,
  // deepest first.
  std::vector<GameObject*> chain;
  for (Transform* t = target ? target->transform() : nullptr; t; t = t->parent()) chain.push_back(t->gameObject());
  auto inChain = [&](GameObject* o) { return std::find(chain.begin(), chain.end(), o) != chain.end(); };
  // A copy, because hovered is rebuilt while this list is walked.
  std::vector<Ref<GameObject>> before = data.hovered;
  data.hovered.clear();
  for (Ref<GameObject>& h : before) {
    GameObject* o = h.get();
    if (!o) continue;
    if (inChain(o)) {
      data.hovered.push_back(o);
      continue;
    }
    ExecuteEvents::Execute<IPointerExitHandler>(o, data, &IPointerExitHandler::OnPointerExit);
  }
  data.pointerEnter = target;
  for (GameObject* o : chain) {
    bool already = std::any_of(data.hovered.begin(), data.hovered.end(), [o](const Ref<GameObject>& r) { return r.get() == o; });
    if (already) continue;
    data.hovered.push_back(o);
    ExecuteEvents::Execute<IPointerEnterHandler>(o, data, &IPointerEnterHandler::OnPointerEnter);
  }
}

void PointerInput::ReleaseAll() {
  // mouseSeen_ keeps its value, so a mouse that has been seen can hover again without moving
  // first.
  for (auto& [id, data] : pointers_) Release(data, true, false);
  pointers_.clear();
  over_.clear();
}

}  // namespace engine::ui
