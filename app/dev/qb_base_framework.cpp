/*
 * Turns the frame's touches, or the mouse as finger 0, into begin, drag and end events for the
 * interactive under the finger. Update() serves a pending clear request first; otherwise both
 * input paths meet in ReadTouches(), which applies the ban and the count limit and dispatches by
 * phase. A begin fills the finger's slot in hits and adds the object to touchObjs, and later drags
 * and the end go by that slot. The switches are static and outlive a controller, so Awake() puts
 * the ban, the clear request, the limit and the variant back.
 */
#include "app/dev/qb_base_framework.h"

#include <algorithm>
#include <string>

#include "app/dev/qb_base_interactive.h"
#include "app/dev/qb_scene_controller.h"
#include "app/util/global_routine_runner.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/screen.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/scene/camera.h"

namespace Quorbel::Dev {

bool QBBaseFramework::isTouchBen = false;
bool QBBaseFramework::isTouchClear = false;
// While this is 0, one touch already exceeds the limit, so nothing is delivered until Awake()
// raises it to kHitSlotCount.
int QBBaseFramework::nMaxTouchCount = 0;
int QBBaseFramework::nSceneIndex = 0;
engine::Vector2 QBBaseFramework::curTouchPos{};

namespace {

// Hands ClassState a reset to the initial values above; a new static switch needs its line here
// too.
const bool registered [[maybe_unused]] = engine::ClassState::Register([] {
  QBBaseFramework::isTouchBen = false;
  QBBaseFramework::isTouchClear = false;
  QBBaseFramework::nMaxTouchCount = 0;
  QBBaseFramework::nSceneIndex = 0;
  QBBaseFramework::curTouchPos = {};
});

// Touches only a static, so no controller has to be alive when the wait ends.
engine::Routine CorTouchBen(float seconds) {
  co_await engine::Seconds(seconds);
  QBBaseFramework::isTouchBen = false;
}

// Null both for an empty slot and for a collider whose object has no QBBaseInteractive; the
// delivery steps then do nothing.
QBBaseInteractive* InteractiveOf(const engine::RaycastHit2D& slot) {
  engine::Collider2D* collider = slot.collider.get();
  return collider ? collider->GetComponent<QBBaseInteractive>() : nullptr;
}

}  // namespace

void QBBaseFramework::Awake() {
  nSceneIndex = 0;
  nMaxTouchCount = kHitSlotCount;
  hits.fill(hitDummy);
  touchObjs.clear();
  isTouchBen = false;
  isTouchClear = false;

  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  screenBoundMin = {w * 0.1f, h * 0.1f, 0};
  screenBoundMax = {w * 0.95f, h * 0.95f, 0};

  // Every scene with a controller has the scene controller: its loads, back key and release.
  QBSceneController::Instance();
}

void QBBaseFramework::Update() {
  // Tested before the ban, so a requested clear happens even while touches are banned. The request
  // is used up and this frame's touches are not read.
  if (isTouchClear) {
    isTouchClear = false;
    TouchClear();
    return;
  }
  if (engine::Input::touchSupported())
    InputTouch();
  else
    InputTouchEditor();
}

void QBBaseFramework::TouchBen(float seconds) {
  isTouchBen = true;
  Util::GlobalRoutineRunner::RunRoutine(CorTouchBen(seconds));
}

void QBBaseFramework::InputTouch() {
  const std::vector<engine::Touch>& touches = engine::Input::touches();
  ReadTouches(touches.data(), static_cast<int>(touches.size()));
}

// On desktop the mouse is the child's finger, not a developer's stand-in, so
// it goes through the same reading as touches: the ban, the count limit and
// the clear on a frame without a press hold for it too.
void QBBaseFramework::InputTouchEditor() {
  const engine::Vector3 mouse = engine::Input::mousePosition();
  mouseTouch_.fingerId = 0;
  mouseTouch_.position = {mouse.x, mouse.y};
  // The press is tested before the held state, so the frame in which the button goes down counts
  // as a begin and not as a drag.
  if (engine::Input::GetMouseButtonDown(0)) {
    mouseTouch_.phase = engine::TouchPhase::Began;
  } else if (engine::Input::GetMouseButton(0)) {
    mouseTouch_.phase = engine::TouchPhase::Moved;
  } else if (engine::Input::GetMouseButtonUp(0)) {
    mouseTouch_.phase = engine::TouchPhase::Ended;
  } else {
    // A count of zero makes ReadTouches() forget what is held, as it does on a touch screen with
    // no finger down.
    ReadTouches(nullptr, 0);
    return;
  }
  ReadTouches(&mouseTouch_, 1);
}

void QBBaseFramework::ReadTouches(const engine::Touch* touches, int count) {
  // A ban returns before the clear below, so held objects and slots stay as they were and drags
  // can resume once it is lifted.
  if (isTouchBen) return;
  // Too many fingers drop everything held, without end events. With a limit of 2, a third finger
  // empties the slots, and the first two deliver nothing more until they begin again.
  if (count == 0 || count > nMaxTouchCount) {
    TouchClear();
    return;
  }
  for (int i = 0; i < count; ++i) {
    const engine::Touch& touch = touches[i];
    // Valid ids are 0 to 19, as the id is the index into hits. The warning is logged once per
    // controller, not on each frame the finger stays down.
    if (touch.fingerId < 0 || touch.fingerId >= kHitSlotCount) {
      if (!warnedFingerId_) {
        warnedFingerId_ = true;
        engine::Log::Warning(engine::Format("[Touch] finger id {0} is outside the {1} hit slots; its touches are ignored",
                                            {std::to_string(touch.fingerId), std::to_string(kHitSlotCount)}));
      }
      continue;
    }
    switch (touch.phase) {
      case engine::TouchPhase::Began:
        OnTouchBegin(touch);
        break;
      case engine::TouchPhase::Moved:
      case engine::TouchPhase::Stationary:
        OnTouchDrag(touch);
        break;
      case engine::TouchPhase::Ended:
        OnTouchEnd(touch);
        break;
      case engine::TouchPhase::Canceled:
        break;
    }
  }
}

void QBBaseFramework::TouchClear() {
  touchObjs.clear();
  hits.fill(hitDummy);
}

bool QBBaseFramework::UpdateTouchPosition(engine::Vector2 screen) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) {
    if (!warnedNoCamera_) {
      warnedNoCamera_ = true;
      engine::Log::Warning("[Touch] no camera tagged MainCamera: touches find nothing");
    }
    return false;
  }
  // On a 1000 x 600 screen the bounds run from (100, 60) to (950, 570), so a touch at (980, 20) is
  // read as (950, 60). A dragged object therefore cannot follow the finger to the very edge.
  const float x = std::clamp(screen.x, screenBoundMin.x, screenBoundMax.x);
  const float y = std::clamp(screen.y, screenBoundMin.y, screenBoundMax.y);
  const engine::Vector3 world = camera->ScreenToWorldPoint({x, y, 0});
  curTouchPos = {world.x, world.y};
  return true;
}

engine::RaycastHit2D* QBBaseFramework::SlotOf(const engine::Touch& touch) {
  // Checked here as well as in ReadTouches(), because the per-finger steps are public and can be
  // called with a touch that did not come through it.
  if (touch.fingerId < 0 || touch.fingerId >= kHitSlotCount) return nullptr;
  return &hits[static_cast<size_t>(touch.fingerId)];
}

bool QBBaseFramework::IsHeld(const engine::GameObject* object) const {
  return std::any_of(touchObjs.begin(), touchObjs.end(),
                     [object](const engine::Ref<engine::GameObject>& held) { return held.get() == object; });
}

void QBBaseFramework::Release(const engine::GameObject* object) {
  auto it = std::find_if(touchObjs.begin(), touchObjs.end(),
                         [object](const engine::Ref<engine::GameObject>& held) { return held.get() == object; });
  if (it != touchObjs.end()) touchObjs.erase(it);
}

void QBBaseFramework::OnTouchBegin(const engine::Touch& touch) {
  engine::RaycastHit2D* slot = SlotOf(touch);
  if (!slot) return;
  // Without a camera the slot is emptied too, so the finger cannot keep the object of an earlier
  // begin.
  if (UpdateTouchPosition(touch.position))
    hit = engine::Physics2D::Raycast(curTouchPos, engine::Vector2::zero(), 0);
  else
    hit = hitDummy;
  *slot = hit;

  engine::Collider2D* collider = slot->collider.get();
  if (!collider) return;
  engine::GameObject* object = collider->gameObject();
  if (IsHeld(object)) {
    // Another finger holds it: this one holds nothing until it begins again.
    *slot = hitDummy;
    return;
  }
  // The object counts as held even when it has no interactive. It is recorded before the event
  // goes out, so a handler already sees it in touchObjs.
  touchObjs.emplace_back(object);
  TouchBeginAction(touch);
}

void QBBaseFramework::TouchBeginAction(const engine::Touch& touch) {
  if (engine::RaycastHit2D* slot = SlotOf(touch))
    if (QBBaseInteractive* interactive = InteractiveOf(*slot)) interactive->TouchBeginEvent();
}

void QBBaseFramework::OnTouchDrag(const engine::Touch& touch) {
  engine::RaycastHit2D* slot = SlotOf(touch);
  if (!slot) return;
  // The point is shared by all fingers; updating it right before the delivery lets the handler
  // read its own finger's position. Without a camera the old point stays and the drag is still
  // delivered.
  UpdateTouchPosition(touch.position);
  // No new query: the object the finger began on keeps the drags after the finger left it.
  if (!slot->collider) return;
  TouchDragAction(touch);
}

void QBBaseFramework::TouchDragAction(const engine::Touch& touch) {
  if (engine::RaycastHit2D* slot = SlotOf(touch))
    if (QBBaseInteractive* interactive = InteractiveOf(*slot)) interactive->TouchMovedEvent();
}

void QBBaseFramework::OnTouchEnd(const engine::Touch& touch) {
  engine::RaycastHit2D* slot = SlotOf(touch);
  if (!slot || !slot->collider) return;
  // The end does not update curTouchPos, so a handler sees the point of the latest begin or drag.
  // The collider is read again afterwards, since the handler may have changed what the slot holds.
  TouchEndAction(touch);
  // The slot keeps its record until that finger begins again or the next clear.
  if (engine::Collider2D* collider = slot->collider.get()) Release(collider->gameObject());
}

void QBBaseFramework::TouchEndAction(const engine::Touch& touch) {
  if (engine::RaycastHit2D* slot = SlotOf(touch))
    if (QBBaseInteractive* interactive = InteractiveOf(*slot)) interactive->TouchEndedEvent();
}

}  // namespace Quorbel::Dev
