// Text to pictures: lays out UTF-8 text (line breaks, wrapping at a width, alignment) and
// rasterises it into an RGBA Image of coloured glyphs on transparent, or only measures it.
// Glyphs come from a FontSource (SDL2_ttf with the Noto CJK collection by default), whose face is
// chosen by language so Japanese, Korean and Chinese get their regional glyph forms.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/font_source.h"
#include "engine/render/image.h"

namespace engine {

/// Horizontal placement of each line within the text's width.
enum class TextAlign { Left, Center, Right };

/// How a text is drawn.
struct TextStyle {
  int sizePx = 32;                  ///< font size in pixels (em height), 1 to 2048
  bool bold = false;                ///< bold weight instead of regular
  Color color = Color::white();     ///< glyph colour; its alpha scales the glyphs' coverage
  int wrapWidth = 0;                ///< wrap lines longer than this many pixels; 0 never wraps
  TextAlign align = TextAlign::Left;  ///< line placement within the widest line
  std::string language = "en";      ///< language code ("ja", "ko", "zh", "zh-TW", ...) picking the face
};

/// Size of a laid-out text in pixels.
struct TextSize {
  int width = 0;   ///< width of the widest line
  int height = 0;  ///< from the top of the first line to the bottom of the last
  int lines = 0;   ///< number of lines after breaks and wrapping
};

/// One laid-out line.
struct TextLine {
  std::string text;  ///< the line's UTF-8 text without the break (trailing spaces removed when wrapped)
  int width = 0;     ///< its width in pixels
};

/// Splits text into lines: at each "\n" (a "\r" before it is dropped), and, with a positive
/// wrapWidth, greedily at spaces or between CJK characters so no line is wider than wrapWidth.
/// A word wider than wrapWidth on its own is broken between characters (at least one per line).
std::vector<TextLine> LayoutText(FontFace& font, std::string_view utf8, int wrapWidth);

/// Renders and measures text. Not thread-safe; keeps the fonts it opened until destroyed.
class TextRasterizer {
 public:
  /// SDL2_ttf with the default font files (Noto CJK, falling back to DejaVu Sans with a log line).
  TextRasterizer();
  /// Glyphs from the given source.
  explicit TextRasterizer(std::unique_ptr<FontSource> source);
  ~TextRasterizer();
  TextRasterizer(const TextRasterizer&) = delete;
  TextRasterizer& operator=(const TextRasterizer&) = delete;

  /// Renders text into `out` (replaced), exactly Measure()'s size. An empty text, or one of empty
  /// lines only, gives an empty image and true. False with a reason when no font can be opened.
  bool Render(std::string_view utf8, const TextStyle& style, Image& out, std::string* error = nullptr);
  /// The size Render would produce, without rasterising; zero with a reason on failure.
  TextSize Measure(std::string_view utf8, const TextStyle& style, std::string* error = nullptr);
  /// Whether the style's font has a glyph for every code point of the text (line breaks aside).
  bool Covers(std::string_view utf8, const TextStyle& style);

  /// The face of the font collection for a language code: "ja" 0, "ko" 1, "zh" 2, traditional
  /// Chinese ("zh-TW", "zh-HK", "zh-MO", "zh-Hant") 3, anything else 1 (it also covers Latin
  /// and Cyrillic).
  static int FaceForLanguage(std::string_view language);

 private:
  FontFace* FontFor(const TextStyle& style, std::string* error);

  std::unique_ptr<FontSource> source_;
};

}  // namespace engine
