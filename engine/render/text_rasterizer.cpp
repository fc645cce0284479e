/*
 * Turns UTF-8 text into lines and then into an image whose alpha channel holds the glyphs. A style
 * first selects a font face, then the text is cut into paragraphs and, with a positive wrap width,
 * into lines measured with that face. Measuring and rendering share the same layout and size
 * steps, so both arrive at the same box; rendering then adds glyph coverage line by line. Line
 * breaking works on decoded code points but cuts the original bytes through their stored offsets.
 */
#include "engine/render/text_rasterizer.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

// A decoded character together with its place in the source, so that layout can cut the original
// string without encoding anything again.
struct CodePoint {
  char32_t value;
  size_t offset;  // byte offset of its first byte
};

// Malformed bytes become U+FFFD one byte at a time, so layout never stalls on bad input.
std::vector<CodePoint> DecodeUtf8(std::string_view s) {
  std::vector<CodePoint> out;
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of continuation bytes, and -1 marks a byte that
    // cannot start a character. For E3 81 82, extra is 2 and value starts at 3, then becomes 0xC1
    // and finally 0x3042.
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    char32_t value = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // The last continuation byte must lie inside the string, so a sequence cut off at the end is
    // rejected before the loop reads past it.
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      ok = (c & 0xC0) == 0x80;
      value = (value << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    if (ok && ((extra == 1 && value < 0x80) || (extra == 2 && value < 0x800) ||
               (extra == 3 && (value < 0x10000 || value > 0x10FFFF)) || (value >= 0xD800 && value <= 0xDFFF))) {
      ok = false;
    }
    if (!ok) {
      out.push_back({0xFFFD, i});
      ++i;
      continue;
    }
    out.push_back({value, i});
    i += 1 + extra;
  }
  return out;
}

// The no-break space U+00A0 is not in this set, so it neither offers a break nor gets trimmed.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Scripts written without spaces between words: a line may break between any two characters.
bool IsCjk(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) ||   // CJK punctuation, Hiragana, Katakana
         (c >= 0x3400 && c <= 0x4DBF) ||   // Han extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||   // Han
         (c >= 0xF900 && c <= 0xFAFF) ||   // Han compatibility
         (c >= 0xFF00 && c <= 0xFFEF) ||   // full-width forms
         (c >= 0x20000 && c <= 0x2FFFF);   // Han supplementary planes
}

// Punctuation that must not start a line, and opening brackets that must not end one.
bool NoBreakBefore(char32_t c) {
  static constexpr std::u32string_view kClosing = U"、。，．：；！？）」』】〉》〕ー…・ぁぃぅぇぉっゃゅょァィゥェォッャュョ,.:;!?)]}%";
  return kClosing.find(c) != std::u32string_view::npos;
}
bool NoBreakAfter(char32_t c) {
  static constexpr std::u32string_view kOpening = U"（「『【〈《〔([{";
  return kOpening.find(c) != std::u32string_view::npos;
}

// Whether a line may end between cps[i - 1] and cps[i].
bool CanBreakBefore(const std::vector<CodePoint>& cps, size_t i) {
  // Needs 1 <= i < cps.size(), since both neighbours are read.
  char32_t before = cps[i - 1].value, after = cps[i].value;
  if (IsSpace(after)) return false;  // break after the whole run of spaces
  if (IsSpace(before)) return true;
  if (NoBreakBefore(after) || NoBreakAfter(before)) return false;
  // Two non-CJK characters stay together, while one CJK neighbour is enough: a break is allowed
  // between a kana and a Latin letter, but not inside a Latin word.
  return IsCjk(before) || IsCjk(after);
}

std::string_view TrimTrailingSpaces(std::string_view s) {
  auto cps = DecodeUtf8(s);
  size_t end = s.size();
  // Walks back over the trailing run, moving the end to the start of each space; a string of
  // spaces only becomes empty.
  for (size_t i = cps.size(); i > 0 && IsSpace(cps[i - 1].value); --i) end = cps[i - 1].offset;
  return s.substr(0, end);
}

// Greedy wrapping of one paragraph, which must hold no line break. With 10-pixel characters and a
// width of 35, "ab cd" measures 50, the break before "c" gives "ab" at 20, and "cd" follows on a
// second line.
void WrapParagraph(FontFace& font, std::string_view p, int wrapWidth, std::vector<TextLine>& lines) {
  auto cps = DecodeUtf8(p);
  size_t first = 0;  // index into cps where the current line starts
  while (first < cps.size()) {
    // An index one past the last character maps to the end of the paragraph, so a range can reach
    // the final byte.
    auto offsetOf = [&](size_t index) { return index < cps.size() ? cps[index].offset : p.size(); };
    std::string_view rest = p.substr(cps[first].offset);
    int restWidth = font.Width(TrimTrailingSpaces(rest));
    if (restWidth <= wrapWidth) {
      lines.push_back({std::string(TrimTrailingSpaces(rest)), restWidth});
      return;
    }
    // The furthest break opportunity whose line still fits.
    size_t fit = 0;
    int fitWidth = 0;
    for (size_t i = first + 1; i < cps.size(); ++i) {
      if (!CanBreakBefore(cps, i)) continue;
      // Trailing spaces are left out of the measurement, so a word that just fits is not pushed
      // down by the space after it.
      std::string_view candidate = TrimTrailingSpaces(p.substr(cps[first].offset, offsetOf(i) - cps[first].offset));
      int w = font.Width(candidate);
      if (w > wrapWidth) break;
      fit = i;
      fitWidth = w;
    }
    // Zero can stand for "none found" because candidates start at first + 1, which is at least 1.
    if (fit == 0) {
      // No opportunity fits: break the word itself, as late as possible, after at least one character.
      fit = first + 1;
      // The first character is accepted whatever its width. That keeps first advancing, at the
      // price of a line wider than wrapWidth when a single glyph does not fit.
      fitWidth = font.Width(p.substr(cps[first].offset, offsetOf(fit) - cps[first].offset));
      for (size_t i = first + 2; i <= cps.size(); ++i) {
        int w = font.Width(p.substr(cps[first].offset, offsetOf(i) - cps[first].offset));
        if (w > wrapWidth) break;
        fit = i;
        fitWidth = w;
      }
    }
    std::string_view line = TrimTrailingSpaces(p.substr(cps[first].offset, offsetOf(fit) - cps[first].offset));
    lines.push_back({std::string(line), fitWidth});
    first = fit;
    while (first < cps.size() && IsSpace(cps[first].value)) ++first;
  }
}

}  // namespace

// Every "\n" ends a paragraph, even at the end of the text: "a\n" gives two lines, the second
// empty. Only a wholly empty text gives no lines.
std::vector<TextLine> LayoutText(FontFace& font, std::string_view utf8, int wrapWidth) {
  std::vector<TextLine> lines;
  if (utf8.empty()) return lines;
  size_t start = 0;
  while (true) {
    size_t end = utf8.find('\n', start);
    std::string_view paragraph = utf8.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    if (paragraph.empty()) {
      // An empty paragraph still takes up a line, which keeps blank lines in the measured height.
      lines.push_back({});
    } else if (wrapWidth <= 0) {
      lines.push_back({std::string(paragraph), font.Width(paragraph)});
    } else {
      WrapParagraph(font, paragraph, wrapWidth, lines);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

TextRasterizer::TextRasterizer() : TextRasterizer(CreateSdlFontSource()) {}

TextRasterizer::TextRasterizer(std::unique_ptr<FontSource> source) : source_(std::move(source)) {}

TextRasterizer::~TextRasterizer() = default;

int TextRasterizer::FaceForLanguage(std::string_view language) {
  std::string code;
  for (char c : language) code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Both separators are accepted: "zh_TW" becomes "zh-tw" and so selects face 3.
  std::replace(code.begin(), code.end(), '_', '-');
  std::string_view primary = std::string_view(code).substr(0, code.find('-'));
  if (primary == "ja") return 0;
  if (primary == "ko") return 1;
  if (primary == "zh") {
    for (std::string_view traditional : {"-tw", "-hk", "-mo", "-hant"}) {
      if (code.find(traditional) != std::string::npos) return 3;
    }
    return 2;
  }
  return 1;
}

// The face stays with the source and callers do not free it. On null, the error text comes from
// the range check here or is left to the source.
FontFace* TextRasterizer::FontFor(const TextStyle& style, std::string* error) {
  if (style.sizePx < 1 || style.sizePx > 2048) {
    if (error) *error = "text size out of range: " + std::to_string(style.sizePx);
    return nullptr;
  }
  return source_->Open(FaceForLanguage(style.language), style.sizePx, style.bold, error);
}

namespace {

TextSize SizeOf(const FontFace& font, const std::vector<TextLine>& lines) {
  TextSize size;
  size.lines = static_cast<int>(lines.size());
  if (lines.empty()) return size;
  for (const auto& line : lines) size.width = std::max(size.width, line.width);
  // The skip applies between lines and the last one counts with its full height: three lines with
  // a skip of 20 and a height of 24 take 2 * 20 + 24 = 64 pixels.
  size.height = (size.lines - 1) * font.LineSkip() + font.LineHeight();
  return size;
}

}  // namespace

TextSize TextRasterizer::Measure(std::string_view utf8, const TextStyle& style, std::string* error) {
  FontFace* font = FontFor(style, error);
  if (!font) return {};
  return SizeOf(*font, LayoutText(*font, utf8, style.wrapWidth));
}

bool TextRasterizer::Render(std::string_view utf8, const TextStyle& style, Image& out, std::string* error) {
  FontFace* font = FontFor(style, error);
  if (!font) return false;
  std::vector<TextLine> lines = LayoutText(*font, utf8, style.wrapWidth);
  TextSize size = SizeOf(*font, lines);
  // Text made only of line breaks has height but no width, and counts as success with an empty
  // image.
  if (size.width <= 0 || size.height <= 0) {
    out = Image();
    return true;
  }
  // Every pixel starts with the text colour at alpha 0, so the loops below only write alpha. It
  // also keeps a foreign colour from bleeding into glyph edges when the picture is filtered.
  Image image(size.width, size.height, Rgba8::From(Color(style.color.r, style.color.g, style.color.b, 0)));
  const Rgba8 ink = Rgba8::From(style.color);
  std::vector<uint8_t> coverage;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text.empty()) continue;
    int w = 0, h = 0;
    // A failure here leaves the caller's image as it was, because drawing goes into a local one.
    if (!font->RenderLine(lines[i].text, coverage, w, h, error)) return false;
    // Offsets are relative to the widest line: in a box 100 wide, a 41-pixel line starts at 29
    // when centred and at 59 when right-aligned.
    int left = style.align == TextAlign::Left     ? 0
               : style.align == TextAlign::Center ? (size.width - lines[i].width) / 2
                                                  : size.width - lines[i].width;
    int top = static_cast<int>(i) * font->LineSkip();
    // Clipped to the measured box so Render and Measure always agree on the size.
    for (int y = 0; y < h && top + y < image.height; ++y) {
      uint8_t* row = image.Row(top + y);
      for (int x = 0; x < w && left + x < image.width; ++x) {
        if (left + x < 0) continue;
        // Scales coverage by the ink's alpha, with 127 added to round to nearest: 128 * 128 gives
        // 16511 / 255 = 64, and full coverage at full alpha stays 255.
        uint8_t a = static_cast<uint8_t>((coverage[static_cast<size_t>(y) * w + x] * ink.a + 127) / 255);
        uint8_t& alpha = row[(left + x) * 4 + 3];
        alpha = std::max(alpha, a);  // lines may overlap when the line skip is tight
      }
    }
  }
  out = std::move(image);
  return true;
}

// An empty text counts as covered once the font opens; a style whose font cannot be opened covers
// nothing.
bool TextRasterizer::Covers(std::string_view utf8, const TextStyle& style) {
  FontFace* font = FontFor(style, nullptr);
  if (!font) return false;
  for (const CodePoint& cp : DecodeUtf8(utf8)) {
    if (cp.value == U'\n' || cp.value == U'\r') continue;
    // U+FFFD is what malformed bytes decode to, so broken UTF-8 is reported as not covered even if
    // the font has that glyph.
    if (cp.value == 0xFFFD || !font->HasGlyph(cp.value)) return false;
  }
  return true;
}

}  // namespace engine
