// FontSource on SDL2_ttf: fonts opened with TTF_OpenFontIndex from a collection file, cached by
// (face, size, weight) because opening a 20 MB collection is far slower than drawing a line.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>

#include "engine/core/log.h"
#include "engine/render/font_source.h"

namespace engine {

namespace {

// TTF_Init counts its calls, but the fonts a rasteriser caches may be closed after another
// rasteriser quits; one process-wide init that is never undone keeps that safe.
bool TtfReady(std::string* error) {
  // These outlive the call: after a failed start each later caller gets false and the same reason,
  // with no second attempt.
  static std::once_flag once;
  static bool ready = false;
  static std::string reason;
  std::call_once(once, [] {
    ready = TTF_Init() == 0;
    // Copied at once, because SDL keeps only the latest error and later calls may replace it.
    if (!ready) reason = TTF_GetError();
  });
  if (!ready && error) *error = "SDL_ttf: " + reason;
  return ready;
}

// Owns one open font at a fixed size and closes it when destroyed, so a face must not be used
// after the cache holding it is gone.
class SdlFontFace final : public FontFace {
 public:
  explicit SdlFontFace(TTF_Font* font) : font_(font) {}
  ~SdlFontFace() override { TTF_CloseFont(font_); }

  int LineSkip() const override { return TTF_FontLineSkip(font_); }
  int LineHeight() const override { return TTF_FontHeight(font_); }

  int Width(std::string_view utf8) override {
    if (utf8.empty()) return 0;
    // A string_view need not end in a zero byte, which SDL_ttf's C strings require, hence the
    // copy.
    std::string text(utf8);
    int w = 0, h = 0;
    // A text that cannot be measured counts as zero wide; the caller gets no error.
    if (TTF_SizeUTF8(font_, text.c_str(), &w, &h) != 0) return 0;
    return w;
  }

  // The coverage, width and height are written only on success; on failure they keep what the
  // caller had in them.
  bool RenderLine(std::string_view utf8, std::vector<uint8_t>& coverage, int& w, int& h,
                  std::string* error) override {
    std::string text(utf8);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) {
      if (error) *error = std::string("SDL_ttf: ") + TTF_GetError();
      return false;
    }
    // Blended output is ARGB8888 in the glyph colour: the alpha channel is the coverage.
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) {
      if (error) *error = std::string("SDL: ") + SDL_GetError();
      SDL_FreeSurface(surface);
      return false;
    }
    w = argb->w;
    h = argb->h;
    // One byte per pixel with no padding between rows. The cast comes before the product so that
    // it is computed in size_t, not int.
    coverage.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      // The pitch is in bytes and may exceed four times the width, so the row is found by bytes
      // first and read as 32-bit pixels after.
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
      // The top byte is the alpha: 0x80FFFFFF gives a coverage of 128.
      for (int x = 0; x < w; ++x) coverage[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(row[x] >> 24);
    }
    // Without a conversion both names point to the same surface, which must be freed only once.
    if (argb != surface) SDL_FreeSurface(argb);
    SDL_FreeSurface(surface);
    return true;
  }

  bool HasGlyph(char32_t codePoint) override { return TTF_GlyphIsProvided32(font_, codePoint) != 0; }

 private:
  TTF_Font* font_;
};

class SdlFontSource final : public FontSource {
 public:
  explicit SdlFontSource(const FontFiles& files) : files_(files) {}

  // The source keeps ownership of the returned face. Entries are never removed, so the pointer
  // stays valid as long as the source lives. Failures are not cached, so the next call tries
  // again.
  FontFace* Open(int face, int sizePx, bool bold, std::string* error) override {
    if (!TtfReady(error)) return nullptr;
    // Uses the face number asked for, not the index opened: with the fallback file, faces 0 and 1
    // become two entries of the same font.
    auto key = std::make_tuple(face, sizePx, bold);
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second.get();

    std::string path = bold ? files_.bold : files_.regular;
    int index = face;
    if (!std::filesystem::exists(path)) {
      std::string fallback = bold ? files_.fallbackBold : files_.fallbackRegular;
      // Each new size or weight comes through here again, so the flag limits the warning to one
      // per source.
      if (!fallbackLogged_) {
        fallbackLogged_ = true;
        Log::Warning(Format("text: font {0} is missing, using {1}: Hangul, Han and Kana will not show",
                            {path, fallback}));
      }
      path = fallback;
      // The face number counts within the main collection and may not exist in the fallback, so
      // its first face is taken.
      index = 0;
    }
    TTF_Font* font = TTF_OpenFontIndex(path.c_str(), sizePx, index);
    if (!font) {
      if (error) *error = "cannot open font " + path + ": " + TTF_GetError();
      return nullptr;
    }
    auto* opened = new SdlFontFace(font);
    cache_.emplace(key, std::unique_ptr<FontFace>(opened));
    return opened;
  }

 private:
  FontFiles files_;
  std::map<std::tuple<int, int, bool>, std::unique_ptr<FontFace>> cache_;
  bool fallbackLogged_ = false;
};

}  // namespace

std::unique_ptr<FontSource> CreateSdlFontSource(const FontFiles& files) {
  return std::make_unique<SdlFontSource>(files);
}

}  // namespace engine
