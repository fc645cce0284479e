// Where the text rasteriser gets its glyphs: opened fonts that measure and draw one line.
// The SDL2_ttf implementation is in sdl/; tests may supply their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One opened font at one pixel size.
class FontFace {
 public:
  virtual ~FontFace() = default;
  /// Distance between the tops of two lines, in pixels.
  virtual int LineSkip() const = 0;
  /// Height of one rendered line, in pixels.
  virtual int LineHeight() const = 0;
  /// Width of a single line of UTF-8 text (no line breaks), in pixels.
  virtual int Width(std::string_view utf8) = 0;
  /// Renders a single non-empty line as coverage (0 = none, 255 = full), w x h bytes, row 0 at the top.
  virtual bool RenderLine(std::string_view utf8, std::vector<uint8_t>& coverage, int& w, int& h,
                          std::string* error) = 0;
  /// Whether the font has a glyph for the code point.
  virtual bool HasGlyph(char32_t codePoint) = 0;
};

/// Opens fonts by face index, size and weight; keeps ownership of what it opens.
class FontSource {
 public:
  virtual ~FontSource() = default;
  /// The face (index into a font collection) at a pixel size; nullptr with a reason on failure.
  /// The pointer stays valid as long as the source.
  virtual FontFace* Open(int face, int sizePx, bool bold, std::string* error) = 0;
};

/// Font files of a font collection plus single-face fallbacks used when the collection is missing.
struct FontFiles {
  std::string regular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";  ///< collection, regular
  std::string bold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";        ///< collection, bold
  std::string fallbackRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  ///< Latin and Cyrillic only
  std::string fallbackBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";  ///< Latin and Cyrillic only
};

/// The SDL2_ttf font source over the given files (implemented in sdl/).
std::unique_ptr<FontSource> CreateSdlFontSource(const FontFiles& files = {});

}  // namespace engine
