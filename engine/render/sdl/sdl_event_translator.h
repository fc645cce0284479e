// Turns SDL events into the device's events: pointer ids for fingers, coordinates in drawable
// pixels, the back key, and no synthetic events (SDL's mouse-from-touch and touch-from-mouse).
// Internal to engine_render; separate from the device so it can be fed events directly.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/render/pointer_id_map.h"
#include "engine/render/render_device.h"

namespace engine::sdl {

/// The window's sizes that the coordinates are scaled by.
struct WindowGeometry {
  int windowWidth = 1;     ///< window width in screen coordinates (mouse coordinates)
  int windowHeight = 1;    ///< window height in screen coordinates
  int drawableWidth = 1;   ///< drawable width in pixels
  int drawableHeight = 1;  ///< drawable height in pixels
};

/// Stateful translation of one window's SDL events into DeviceEvents.
class SdlEventTranslator {
 public:
  /// Appends the device events that one SDL event makes (none for events of no interest).
  void Translate(const SDL_Event& event, const WindowGeometry& geometry, std::vector<DeviceEvent>& out);
  /// Appends a PointerCancel for every finger and mouse button that is down, and forgets them.
  void CancelPointers(std::vector<DeviceEvent>& out);
  /// Whether the left mouse button is down as far as this translator knows.
  bool MouseDown() const { return mouseDown_; }

 private:
  void TranslateMouseButton(const SDL_MouseButtonEvent& e, bool down, const WindowGeometry& g,
                            std::vector<DeviceEvent>& out);
  void TranslateFinger(const SDL_TouchFingerEvent& e, const WindowGeometry& g, std::vector<DeviceEvent>& out);
  void TranslateKey(const SDL_KeyboardEvent& e, bool down, std::vector<DeviceEvent>& out);

  PointerIdMap fingers_;
  bool mouseDown_ = false;
  Vector2 mousePosition_;
  std::vector<Vector2> fingerPositions_;  // by pointer id, for cancels
};

}  // namespace engine::sdl
