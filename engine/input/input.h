// Touches, the mouse and the back key, as scene code reads them each frame.
// Events come from the window, a scripted session or a test, are queued, and
// become this frame's state in the engine's input phase, so "went down this
// frame" and "released in this frame" hold for exactly one frame.
//
// Positions read here are screen pixels with the origin at the bottom-left
// (as cameras convert them); positions queued are window pixels from the
// top-left (as a screenshot shows them).
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace engine {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
enum class PointerPhase { Down, Move, Up, Cancel };

/// One event waiting in the queue for the next input phase.
struct InputEvent {
  enum Kind { Pointer, Back, CancelAll } kind = Pointer;
  PointerPhase phase = PointerPhase::Move;
  int id = 0;
  Vector2 position;  // window pixels from the top-left
  bool isMouse = false;
  bool down = false;  // Back: pressed (true) or released
};

struct Touch {
  int fingerId = 0;
  Vector2 position;       // pixels, origin bottom-left
  Vector2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  static int touchCount();
  /// The i-th touch of this frame, in the order the fingers went down.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  /// True once a touch screen (or a scripted session, which speaks in
  /// touches) has delivered a touch; until then the mouse stands in for finger 0.
  static bool touchSupported();

  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();

  /// The back key (Escape, Backspace, a phone's back button).
  static bool GetBackKeyDown();
  static bool GetBackKey();
  static bool GetBackKeyUp();

  /// True while something modal above the scene (a dialog) takes the input:
  /// scene code, the UI and touch reading leave this frame's input alone then.
  static bool blockedByModal();
  /// Installed by whatever draws modal dialogs.
  static void SetModalCheck(bool (*check)());

  // ---- feeding ----------------------------------------------------------
  /// A pointer event in window pixels from the top-left. A mouse event moves
  /// the mouse (button 0); any other is a finger.
  static void QueuePointer(PointerPhase phase, int id, Vector2 windowPixels, bool isMouse);
  static void QueueBack(bool down);
  /// Lifts every finger and the mouse button (focus lost).
  static void QueueCancelAll();
  /// The last queued position of a finger (or the mouse), window pixels.
  static Vector2 LastPointerPosition(int id);
  /// What waits for this frame's input phase, in order (a session recorder
  /// reads it just before the phase).
  static const std::vector<InputEvent>& Queued();

  /// Adds the input phase to the engine.
  static void Install(Engine& engine);
  /// Applies the queued events as this frame's state (the engine calls it).
  static void BeginFrame();
  static void Reset();
};

}  // namespace engine
