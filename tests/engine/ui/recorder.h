// A component that writes down every UI event it takes, for the event tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/pointer_event_data.h"

namespace engine::ui::testing {

// Implements the pointer and drag handler interfaces on one component, so a single object can show
// which events reached it and in what order. The event data is ignored: only the kind of event is
// kept.
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  // Oldest first. Nothing here empties it, so a test that checks gestures one by one has to clear
  // it in between.
  std::vector<std::string> events;
  void OnPointerEnter(PointerEventData&) override { events.push_back("enter"); }
  void OnPointerExit(PointerEventData&) override { events.push_back("exit"); }
  void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
  void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
  void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
  void OnBeginDrag(PointerEventData&) override { events.push_back("begin"); }
  // Only the last entry is compared: three drags after "begin" leave "begin", "drag", and a
  // different event in between lets a second "drag" in.
  void OnDrag(PointerEventData&) override {
    if (events.empty() || events.back() != "drag") events.push_back("drag");  // one entry per run of drags
  }
  void OnEndDrag(PointerEventData&) override { events.push_back("end"); }
};

}  // namespace engine::ui::testing
