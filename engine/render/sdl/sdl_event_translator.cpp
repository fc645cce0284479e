/*
 * Turns each SDL event into zero or more device events appended to the caller's list. Mouse,
 * finger and key events go to their own helpers, which drop SDL's synthetic copies and key
 * repeats. The translator remembers which pointers are down and where they were last seen, so that
 * losing the focus can cancel each of them at its last position. The geometry passed in must
 * already be up to date, since positions and the resize event are computed from it.
 */
#include "engine/render/sdl/sdl_event_translator.h"

namespace engine::sdl {

namespace {

// The mouse is sent as id 0 with isMouse set; fingers take their id from the pointer map.
DeviceEvent PointerEvent(DeviceEvent::Type type, int id, bool isMouse, Vector2 position) {
  DeviceEvent e;
  e.type = type;
  e.pointerId = id;
  e.isMouse = isMouse;
  e.position = position;
  return e;
}

DeviceEvent Simple(DeviceEvent::Type type) {
  DeviceEvent e;
  e.type = type;
  return e;
}

// Mouse coordinates are in screen coordinates; on a high-density display the drawable has more
// pixels than the window has coordinates.
Vector2 MouseToPixels(int x, int y, const WindowGeometry& g) {
  // A window 800 wide with a drawable of 1600 gives a factor of 2, so x = 100 becomes 200. A
  // window size of zero uses 1 and avoids the division.
  float sx = g.windowWidth > 0 ? static_cast<float>(g.drawableWidth) / g.windowWidth : 1.0f;
  float sy = g.windowHeight > 0 ? static_cast<float>(g.drawableHeight) / g.windowHeight : 1.0f;
  return {x * sx, y * sy};
}

bool IsBackKey(SDL_Scancode code) {
  return code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_BACKSPACE || code == SDL_SCANCODE_AC_BACK;
}

}  // namespace

void SdlEventTranslator::Translate(const SDL_Event& event, const WindowGeometry& geometry,
                                   std::vector<DeviceEvent>& out) {
  switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      out.push_back(Simple(DeviceEvent::Quit));
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          DeviceEvent e = Simple(DeviceEvent::Resized);
          // The event itself carries the size in screen coordinates, so the pixel size comes from
          // the geometry, which the caller has to refresh before this call.
          e.width = geometry.drawableWidth;
          e.height = geometry.drawableHeight;
          out.push_back(e);
          break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out.push_back(Simple(DeviceEvent::FocusGained));
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Ups that happen while another window has the focus never reach us; without a cancel
          // the engine would keep those pointers down for ever.
          CancelPointers(out);
          // Sent after the cancels, so no pointer is still down when the engine hears that the
          // focus is gone.
          out.push_back(Simple(DeviceEvent::FocusLost));
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TranslateMouseButton(event.button, event.type == SDL_MOUSEBUTTONDOWN, geometry, out);
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // SDL's mouse copy of a touch
      // Remembered even while no button is down, as the place a later cancel would report.
      mousePosition_ = MouseToPixels(event.motion.x, event.motion.y, geometry);
      out.push_back(PointerEvent(DeviceEvent::PointerMove, 0, true, mousePosition_));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      TranslateFinger(event.tfinger, geometry, out);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(event.key, event.type == SDL_KEYDOWN, out);
      break;
    default:
      break;
  }
}

void SdlEventTranslator::TranslateMouseButton(const SDL_MouseButtonEvent& e, bool down, const WindowGeometry& g,
                                              std::vector<DeviceEvent>& out) {
  if (e.which == SDL_TOUCH_MOUSEID || e.button != SDL_BUTTON_LEFT) return;
  // An up without a down (pressed outside the window) or a second down means nothing to the engine.
  if (down == mouseDown_) return;
  // Changes only with an accepted left-button event, so downs and ups alternate. After a cancel it
  // is already false, and the real release that may follow is dropped by the test above.
  mouseDown_ = down;
  mousePosition_ = MouseToPixels(e.x, e.y, g);
  out.push_back(PointerEvent(down ? DeviceEvent::PointerDown : DeviceEvent::PointerUp, 0, true, mousePosition_));
}

void SdlEventTranslator::TranslateFinger(const SDL_TouchFingerEvent& e, const WindowGeometry& g,
                                         std::vector<DeviceEvent>& out) {
  if (e.touchId == SDL_MOUSE_TOUCHID) return;  // SDL's touch copy of the mouse
  // Finger coordinates are normalised to the window.
  Vector2 position{e.x * g.drawableWidth, e.y * g.drawableHeight};
  // Stays negative when the map knows no pointer for this finger; the type is set by whichever
  // branch runs.
  int id = -1;
  DeviceEvent::Type type;
  if (e.type == SDL_FINGERDOWN) {
    id = fingers_.Press(e.touchId, e.fingerId);
    type = DeviceEvent::PointerDown;
  } else if (e.type == SDL_FINGERUP) {
    id = fingers_.Release(e.touchId, e.fingerId);
    type = DeviceEvent::PointerUp;
  } else {
    // Translate passes on only down, up and motion, so this is a motion. It looks the finger up
    // without pressing it, so a move alone never starts a pointer.
    id = fingers_.Find(e.touchId, e.fingerId);
    type = DeviceEvent::PointerMove;
  }
  if (id < 0) return;  // a finger cancelled earlier (or never seen down)
  // Grows to fit the highest id seen: id 2 needs three slots. Checked after the negative test,
  // because the cast would turn -1 into a huge index.
  if (fingerPositions_.size() <= static_cast<size_t>(id)) fingerPositions_.resize(id + 1);
  fingerPositions_[id] = position;
  out.push_back(PointerEvent(type, id, false, position));
}

void SdlEventTranslator::TranslateKey(const SDL_KeyboardEvent& e, bool down, std::vector<DeviceEvent>& out) {
  // SDL repeats the down event while a key is held; without this a held back key would send many
  // BackDown events for one BackUp.
  if (e.repeat) return;
  SDL_Scancode code = e.keysym.scancode;
  if (IsBackKey(code)) {
    out.push_back(Simple(down ? DeviceEvent::BackDown : DeviceEvent::BackUp));
  } else if (code == SDL_SCANCODE_F11 && down) {
    // Acts on the press alone, so pressing and releasing the key switches once, not twice.
    out.push_back(Simple(DeviceEvent::ToggleFullscreen));
  }
}

void SdlEventTranslator::CancelPointers(std::vector<DeviceEvent>& out) {
  if (mouseDown_) {
    // Cleared before the event is added, so calling this again at once adds no second mouse
    // cancel.
    mouseDown_ = false;
    out.push_back(PointerEvent(DeviceEvent::PointerCancel, 0, true, mousePosition_));
  }
  // Empties the map as it hands out the ids, so later moves and ups of these fingers find no id
  // and are ignored until they press again.
  for (int id : fingers_.ReleaseAll()) {
    // The size check keeps an id without a stored position from reading past the vector; it gets a
    // default position instead.
    Vector2 position = static_cast<size_t>(id) < fingerPositions_.size() ? fingerPositions_[id] : Vector2{};
    out.push_back(PointerEvent(DeviceEvent::PointerCancel, id, false, position));
  }
}

}  // namespace engine::sdl
