#include "engine/render/sdl/x11_event_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(TIDELET_HAVE_X11)
#include <X11/Xlib.h>
#include <poll.h>
#include <time.h>
#define TIDELET_X11_WATCH 1
#endif

namespace engine::sdl {

bool X11EventWatch::Open(SDL_Window* window) {
#ifdef TIDELET_X11_WATCH
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return false;
  display_ = info.info.x11.display;
  fd_ = ConnectionNumber(info.info.x11.display);
  return true;
#else
  (void)window;
  return false;
#endif
}

bool X11EventWatch::Pending() const {
#ifdef TIDELET_X11_WATCH
  if (!display_) return true;
  // Events another Xlib call (a present, a GL swap) already read off the socket.
  if (XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) return true;
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, 0) != 0;  // readable, or an error SDL should see
#else
  return true;
#endif
}

void X11EventWatch::Wait(double seconds) const {
  const int ms = static_cast<int>(seconds * 1000.0);
#ifdef TIDELET_X11_WATCH
  if (display_) {
    // Flushed first: a request still in Xlib's buffer may be what the server answers with an event.
    XFlush(static_cast<Display*>(display_));
    if (XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) return;
    pollfd p{fd_, POLLIN, 0};
    if (seconds > 0) {
      const auto ns = static_cast<long long>(seconds * 1e9);
      const timespec wait{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
      ::ppoll(&p, 1, &wait, nullptr);
    }
    return;
  }
#endif
  if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

}  // namespace engine::sdl
