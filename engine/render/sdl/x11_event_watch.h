// Whether the X server has sent the window anything, looked up without SDL_PumpEvents' full round
// (each pump reads the X socket, flushes, checks the screen saver, joysticks and sensors: about a
// fifth of a still app's frame). The render device pumps SDL's events when this says so, and
// every few frames regardless, so that SDL's own work (a quit signal, devices coming and going)
// still happens. Built only where SDL has its X11 driver; elsewhere every frame pumps.
#pragma once

struct SDL_Window;

namespace engine::sdl {

class X11EventWatch {
 public:
  /// Watches the X connection of `window`; false (nothing watched) on any other video driver.
  bool Open(SDL_Window* window);
  bool open() const { return display_ != nullptr; }
  /// Events wait in Xlib's queue or on the socket. Main thread only.
  bool Pending() const;
  /// Sleeps up to `seconds`, returning early once something is pending.
  void Wait(double seconds) const;

 private:
  void* display_ = nullptr;
  int fd_ = -1;
};

}  // namespace engine::sdl
