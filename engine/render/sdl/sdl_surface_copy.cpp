/*
 * Copies an SDL surface's pixels into an engine Image, converting them to RGBA32 first when the
 * surface has another format, and replaces the caller's image only once the copy is complete.
 */
#include "engine/render/sdl/sdl_surface_copy.h"

#include <cstring>

namespace engine::sdl {

bool SurfaceToImage(SDL_Surface* surface, Image& out, std::string* error) {
  SDL_Surface* rgba = surface;
  if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
    rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
      if (error) *error = std::string("pixel conversion: ") + SDL_GetError();
      return false;
    }
  }
  Image image;
  image.width = rgba->w;
  image.height = rgba->h;
  image.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
  bool locked = SDL_MUSTLOCK(rgba) && SDL_LockSurface(rgba) == 0;
  const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
  for (int y = 0; y < rgba->h; ++y) {
    // Row by row, because SDL may pad rows, making pitch larger than width times 4.
    std::memcpy(image.Row(y), static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                rowBytes);
  }
  if (locked) SDL_UnlockSurface(rgba);
  // Only the converted copy is freed here; the caller's surface stays the caller's.
  if (rgba != surface) SDL_FreeSurface(rgba);
  out = std::move(image);
  return true;
}

}  // namespace engine::sdl
