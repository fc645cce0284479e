/*
 * Gathers pointer and back-key events in a queue and turns them once a frame into the state that
 * the getters read. The Queue functions only append and note positions; InputSystem calls
 * BeginFrame in the engine's input phase, which drops last frame's one-frame flags, plays the
 * queue in order and rebuilds the touch list. All of this works on the single InputState behind
 * I(), so a getter called before BeginFrame still answers for the frame before.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <map>

#include "engine/core/class_state.h"
#include "engine/core/engine.h"
#include "engine/core/idle_clock.h"
#include "engine/core/screen.h"

namespace engine {
namespace {

using QueuedEvent = InputEvent;

struct Finger {
  int id;
  Vector2 position;      // bottom-left origin
  Vector2 lastPosition;  // at the end of the previous frame
  bool began = false;
  bool moved = false;
  bool ended = false;
  bool canceled = false;
  bool pendingUp = false;  // lifted in the frame it went down: ends next frame
  bool pendingCancel = false;
};

// Down and Up flags hold for one frame, Held for as long as the press lasts. A pending flag marks
// a release that came in the same frame as its press; it is put off a frame so that readers see
// both.
struct InputState {
  std::vector<QueuedEvent> queue;
  std::vector<Finger> fingers;  // in the order they went down
  std::vector<Touch> touches;
  bool touchSeen = false;

  Vector2 mouse;
  bool mouseHeld = false, mouseDown = false, mouseUp = false;
  bool mousePendingUp = false;

  bool backHeld = false, backDown = false, backUp = false;
  bool backPendingUp = false;
  std::map<int, Vector2> lastWindowPos;
};

InputState& I() {
  static InputState state;
  return state;
}

const bool registered [[maybe_unused]] = ClassState::Register([] { I() = InputState{}; });

// On a screen 720 high, window y 100 becomes 620.
Vector2 ToScreen(Vector2 window) { return {window.x, static_cast<float>(Screen::height()) - window.y}; }

class InputSystem : public System {
 public:
  void Input() override { Input::BeginFrame(); }
};

}  // namespace

// The position is noted at once, before BeginFrame applies the event, so a release can be queued
// where the pointer was last sent. The mouse is kept under -1, apart from finger 0.
void Input::QueuePointer(PointerPhase phase, int id, Vector2 windowPixels, bool isMouse) {
  QueuedEvent e;
  e.kind = QueuedEvent::Pointer;
  e.phase = phase;
  e.id = id;
  e.position = windowPixels;
  e.isMouse = isMouse;
  I().queue.push_back(e);
  I().lastWindowPos[isMouse ? -1 : id] = windowPixels;
}

void Input::QueueBack(bool down) {
  QueuedEvent e;
  e.kind = QueuedEvent::Back;
  e.down = down;
  I().queue.push_back(e);
}

void Input::QueueCancelAll() {
  QueuedEvent e;
  e.kind = QueuedEvent::CancelAll;
  I().queue.push_back(e);
}

const std::vector<InputEvent>& Input::Queued() { return I().queue; }

Vector2 Input::LastPointerPosition(int id) {
  auto it = I().lastWindowPos.find(id);
  return it == I().lastWindowPos.end() ? Vector2{} : it->second;
}

void Input::BeginFrame() {
  InputState& s = I();
  // What ended last frame is gone now.
  std::erase_if(s.fingers, [](const Finger& f) { return f.ended || f.canceled; });
  // Settles what the last frame put off: a finger pressed and lifted in frame 1 is Began there,
  // Ended in frame 2 and erased at the start of frame 3. lastPosition is taken before new events
  // move the finger, which makes the delta this frame's movement.
  for (Finger& f : s.fingers) {
    f.began = f.moved = false;
    f.lastPosition = f.position;
    if (f.pendingUp) {
      f.ended = true;
      f.pendingUp = false;
    }
    if (f.pendingCancel) {
      f.canceled = true;
      f.pendingCancel = false;
    }
  }
  s.mouseDown = s.mouseUp = false;
  if (s.mousePendingUp) {
    s.mouseHeld = false;
    s.mouseUp = true;
    s.mousePendingUp = false;
  }
  s.backDown = s.backUp = false;
  if (s.backPendingUp) {
    s.backHeld = false;
    s.backUp = true;
    s.backPendingUp = false;
  }

  std::vector<QueuedEvent> queue;
  // Swapping leaves an empty queue behind, so anything queued from now on waits for the next
  // frame.
  queue.swap(s.queue);
  // Whether someone is at the app: what a session records (a hovering mouse and a lost focus
  // are not), so a replay's ambient animations wind down on the frames the session's did.
  bool touched = false;
  for (const QueuedEvent& e : queue) {
    if (e.kind == QueuedEvent::Back) {
      touched = true;
      if (e.down) {
        // Repeated presses while the key is held give no second backDown.
        if (!s.backHeld) s.backDown = true;
        s.backHeld = true;
      } else if (s.backHeld) {
        if (s.backDown) {
          s.backPendingUp = true;  // pressed and released within one frame
        } else {
          s.backHeld = false;
          s.backUp = true;
        }
      }
      continue;
    }
    if (e.kind == QueuedEvent::CancelAll) {
      // A finger that went down this frame is still reported as Began and cancelled a frame later;
      // the back key is not affected by this event.
      for (Finger& f : s.fingers)
        if (!f.ended) (f.began ? f.pendingCancel : f.canceled) = true;
      if (s.mouseHeld) {
        if (s.mouseDown) {
          s.mousePendingUp = true;
        } else {
          s.mouseHeld = false;
          s.mouseUp = true;
        }
      }
      continue;
    }
    Vector2 p = ToScreen(e.position);
    if (e.isMouse) {
      if (e.phase != PointerPhase::Move || s.mouseHeld) touched = true;
      s.mouse = p;
      if (e.phase == PointerPhase::Down && !s.mouseHeld) {
        s.mouseHeld = true;
        s.mouseDown = true;
      } else if ((e.phase == PointerPhase::Up || e.phase == PointerPhase::Cancel) && s.mouseHeld) {
        if (s.mouseDown) {
          s.mousePendingUp = true;
        } else {
          s.mouseHeld = false;
          s.mouseUp = true;
        }
      }
      continue;
    }
    s.touchSeen = true;
    touched = true;
    // Only fingers still down match, so an id that ended earlier in this queue can begin again as
    // a new finger.
    auto it = std::find_if(s.fingers.begin(), s.fingers.end(),
                           [&](const Finger& f) { return f.id == e.id && !f.ended && !f.canceled; });
    switch (e.phase) {
      case PointerPhase::Down:
        if (it == s.fingers.end()) {
          Finger f{e.id, p, p};
          f.began = true;
          s.fingers.push_back(f);
        }
        break;
      case PointerPhase::Move:
        if (it != s.fingers.end() && !(it->position == p)) {
          it->position = p;
          // A finger that began this frame keeps that phase though its position moves on.
          if (!it->began) it->moved = true;
        }
        break;
      case PointerPhase::Up:
        if (it != s.fingers.end()) {
          it->position = p;
          if (it->began)
            it->pendingUp = true;
          else
            it->ended = true;
        }
        break;
      case PointerPhase::Cancel:
        if (it != s.fingers.end()) {
          if (it->began)
            it->pendingCancel = true;
          else
            it->canceled = true;
        }
        break;
    }
  }

  s.touches.clear();
  for (const Finger& f : s.fingers) {
    Touch t;
    t.fingerId = f.id;
    t.position = f.position;
    t.deltaPosition = f.position - f.lastPosition;
    // One phase per touch: a finger that moved and was lifted in the same frame is Ended, and its
    // last movement shows only in the delta.
    t.phase = f.began ? TouchPhase::Began
                      : f.canceled ? TouchPhase::Canceled
                                   : f.ended ? TouchPhase::Ended : f.moved ? TouchPhase::Moved : TouchPhase::Stationary;
    s.touches.push_back(t);
  }
  // A finger or button resting on the screen is someone at the app too.
  if (touched || !s.fingers.empty() || s.mouseHeld || s.backHeld)
    if (IdleClock* idle = IdleClock::Current()) idle->NoteInput();
}

namespace {
// Stands outside InputState, so Reset leaves it installed; with no check set, nothing counts as
// modal.
bool (*modalCheck)() = nullptr;
}
bool Input::blockedByModal() { return modalCheck && modalCheck(); }
void Input::SetModalCheck(bool (*check)()) { modalCheck = check; }

int Input::touchCount() { return static_cast<int>(I().touches.size()); }
// An index out of range gives a default Touch.
Touch Input::GetTouch(int index) {
  const auto& t = I().touches;
  if (index < 0 || index >= static_cast<int>(t.size())) return {};
  return t[static_cast<size_t>(index)];
}
const std::vector<Touch>& Input::touches() { return I().touches; }
bool Input::touchSupported() { return I().touchSeen; }

bool Input::GetMouseButtonDown(int button) { return button == 0 && I().mouseDown; }
bool Input::GetMouseButton(int button) { return button == 0 && I().mouseHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && I().mouseUp; }
Vector3 Input::mousePosition() { return {I().mouse.x, I().mouse.y, 0}; }

bool Input::GetBackKeyDown() { return I().backDown; }
bool Input::GetBackKey() { return I().backHeld; }
bool Input::GetBackKeyUp() { return I().backUp; }

void Input::Install(Engine& engine) { engine.Own(std::make_unique<InputSystem>()); }
void Input::Reset() { I() = InputState{}; }

}  // namespace engine
