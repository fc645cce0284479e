/*
 * Decodes a JPEG held in memory by way of an SDL surface, which is copied into the engine's image
 * and then freed. The decoder is started at the first call, and each failing step returns its
 * reason.
 */
#include "engine/render/sdl/sdl_image_codec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>

#include "engine/core/log.h"
#include "engine/render/sdl/sdl_surface_copy.h"

namespace engine::sdl {

namespace {

// IMG_Init does not count its calls, so it is done once for the whole process and never undone.
bool JpegReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    // IMG_Init returns the set of formats that are ready, so the JPEG bit is picked out.
    ready = (IMG_Init(IMG_INIT_JPG) & IMG_INIT_JPG) != 0;
    if (!ready) Log::Error(Format("image: JPEG support unavailable: {0}", {IMG_GetError()}));
  });
  return ready;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, Image& out, std::string* error) {
  if (!JpegReady()) {
    if (error) *error = "JPEG support unavailable";
    return false;
  }
  // The stream reads the caller's bytes in place, so they must stay alive until decoding ends.
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) {
    if (error) *error = std::string("JPEG: ") + SDL_GetError();
    return false;
  }
  SDL_Surface* surface = IMG_LoadJPG_RW(rw);
  // The loader leaves the stream open, so it is closed here, before the result is checked, to
  // cover both outcomes.
  SDL_RWclose(rw);
  if (!surface) {
    if (error) *error = std::string("JPEG: ") + IMG_GetError();
    return false;
  }
  bool ok = SurfaceToImage(surface, out, error);
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace engine::sdl
