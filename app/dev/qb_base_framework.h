// The touch half of every activity controller: once a frame it reads the
// fingers, finds the touchable object under each finger that begins with a
// 2D point query, and hands begin, drag and end events to that object's
// QBBaseInteractive. It also holds the process-wide touch switches that
// popups, the scene loader and the activities flip.
//
// Depends on engine/input (touches, the mouse), engine/physics (point
// queries), the main camera (screen to world) and the global routine runner
// (the timed touch ban).
#pragma once

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/physics/raycast_hit_2d.h"

namespace Quorbel::Dev {

class QBBaseFramework : public engine::Component {
 public:
  /// Slots of the hit table, one per finger id; ids at or above it are ignored.
  static constexpr int kHitSlotCount = 20;

  // Class-wide: shared by every controller and kept across scene changes.
  /// Touch ban: while set, a frame's touch reading does nothing at all.
  static bool isTouchBen;
  /// Clear request: the next frame clears the touch state instead of reading.
  static bool isTouchClear;
  /// Most touches read per frame; a frame with more delivers nothing.
  static int nMaxTouchCount;
  /// The activity's current variant (stage, page, song).
  static int nSceneIndex;
  /// World point of the latest begin or drag, after clamping into the screen bounds.
  static engine::Vector2 curTouchPos;

  const char* TypeName() const override { return "QBBaseFramework"; }

  /// The creation step. A derived controller with its own runs this one first.
  void Awake() override;
  /// Clears when asked to, else reads the frame's touches (or the mouse).
  void Update() override;

  /// Sets the touch ban and clears it `seconds` later on the global routine
  /// runner, so the timer survives the caller.
  static void TouchBen(float seconds);

  // The per-finger steps and the deliveries to the interactive, in this order.
  virtual void OnTouchBegin(const engine::Touch& touch);
  virtual void TouchBeginAction(const engine::Touch& touch);
  virtual void OnTouchDrag(const engine::Touch& touch);
  virtual void TouchDragAction(const engine::Touch& touch);
  virtual void OnTouchEnd(const engine::Touch& touch);
  virtual void TouchEndAction(const engine::Touch& touch);

  /// The point query of each finger's latest begin (only its collider is used).
  std::array<engine::RaycastHit2D, kHitSlotCount> hits;
  /// The latest begin's query.
  engine::RaycastHit2D hit;

 protected:
  /// Reads the touch screen's touches.
  void InputTouch();
  /// Reads the mouse as finger 0, where there is no touch screen.
  void InputTouchEditor();
  /// Forgets what every finger holds; delivers no end events.
  void TouchClear();
  /// The world point of a screen position clamped into the screen bounds; it
  /// becomes curTouchPos. False (curTouchPos unchanged) without a main camera.
  bool UpdateTouchPosition(engine::Vector2 screen);

  /// An empty hit, copied into slots to clear them.
  engine::RaycastHit2D hitDummy;
  /// Objects held by a finger; an object is held by one finger at most.
  std::vector<engine::Ref<engine::GameObject>> touchObjs;
  /// 10 % in from the left and bottom, in pixels.
  engine::Vector3 screenBoundMin;
  /// 5 % in from the right and top, in pixels.
  engine::Vector3 screenBoundMax;

 private:
  void ReadTouches(const engine::Touch* touches, int count);
  /// The hit slot of a finger, or nullptr for an id outside the table.
  engine::RaycastHit2D* SlotOf(const engine::Touch& touch);
  bool IsHeld(const engine::GameObject* object) const;
  void Release(const engine::GameObject* object);

  engine::Touch mouseTouch_;
  bool warnedFingerId_ = false;
  bool warnedNoCamera_ = false;
};

}  // namespace Quorbel::Dev
