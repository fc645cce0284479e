// Turns this frame's touches (or the mouse) into UI events (internal to
// engine/ui): enter and exit as the pointer crosses objects, down on the
// press, up and click on the release, and begin-drag, drag and end-drag once
// the pointer has travelled past the drag threshold. A drag taken by another
// object than the one pressed (a scroll view around a button) sends the
// pressed one its up event and cancels its click.
#pragma once

#include <map>

#include "engine/ui/pointer_event_data.h"

namespace engine::ui {

class CanvasFrame;
class EventSystem;

class PointerInput {
 public:
  void Process(const CanvasFrame& frame, EventSystem& system);
  /// Whether the pointer was over a UI graphic in the last Process.
  bool IsOver(int pointerId) const;
  /// Forgets every pointer, sending the exits and ups they are owed.
  void ReleaseAll();
  /// The data of a pointer that is down or hovering, or nullptr.
  const PointerEventData* Find(int pointerId) const;

 private:
  void Step(int id, Vector2 position, bool pressed, bool released, bool canceled, bool hover, const CanvasFrame& frame,
            EventSystem& system);
  void Press(PointerEventData& data, EventSystem& system);
  void Release(PointerEventData& data, bool canceled, bool hover);
  void Drag(PointerEventData& data, int threshold);
  void ExitAndEnter(PointerEventData& data, GameObject* target);

  std::map<int, PointerEventData> pointers_;
  std::map<int, bool> over_;
  bool touchMode_ = false;
  bool mouseSeen_ = false;
  bool mouseLooked_ = false;
  Vector2 firstMouse_{};
};

}  // namespace engine::ui
