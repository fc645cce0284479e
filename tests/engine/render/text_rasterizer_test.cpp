/*
 * Tests how text is broken into lines and how it is drawn into images. The layout cases run
 * LayoutText against a made-up font of fixed width, so their expected lines can be worked out by
 * hand and need no font files. The rest go through TextRasterizer and SDL2_ttf with real fonts,
 * including Hangul, Han and kana, and judge the picture by the alpha of its pixels rather than by
 * exact glyph shapes. The last tests point the font source at paths that don't exist to exercise
 * the fallback and the failure.
 */
#include "engine/render/text_rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "test_support.h"

namespace engine {
namespace {

// ---- Layout, with a font whose every character is 10 pixels wide ----

class MonospaceFont : public FontFace {
 public:
  int LineSkip() const override { return 12; }
  int LineHeight() const override { return 14; }
  int Width(std::string_view utf8) override {
    int n = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the three bytes of 日
    // make one character. A malformed byte such as 0xFF isn't a continuation byte either and
    // counts as a character of its own.
    for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n * 10;
  }
  // Draws a solid block of the measured size and never fails, so the error string is left alone.
  bool RenderLine(std::string_view utf8, std::vector<uint8_t>& coverage, int& w, int& h, std::string*) override {
    w = Width(utf8);
    h = LineHeight();
    coverage.assign(static_cast<size_t>(w) * h, 255);
    return true;
  }
  bool HasGlyph(char32_t) override { return true; }
};

// One layout case. A wrapWidth of 0 turns wrapping off, so only line breaks in the text split it.
struct LayoutCase {
  std::string name;
  std::string text;
  int wrapWidth;
  std::vector<std::string> lines;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTextCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTextCases, BreaksIntoTheExpectedLines) {
  MonospaceFont font;
  const LayoutCase& c = GetParam();
  std::vector<TextLine> lines = LayoutText(font, c.text, c.wrapWidth);
  std::vector<std::string> texts;
  for (const TextLine& line : lines) {
    texts.push_back(line.text);
    EXPECT_EQ(line.width, font.Width(line.text)) << line.text;
    // A line of one character may be wider than the limit: at width 5 no 10-pixel character fits,
    // yet each line must take at least one or the layout would never end. size() counts bytes, so
    // this exemption covers single-byte characters.
    if (c.wrapWidth > 0 && line.text.size() > 1) {
      EXPECT_LE(line.width, c.wrapWidth) << line.text;
    }
  }
  EXPECT_EQ(texts, c.lines);
}

// At 10 pixels a character, "hello world" is 110 wide: it fits at 110 and breaks at 109. A width
// of 35 holds three letters, so a long word is cut in threes. In NoLineStartsWithAFullStop five
// characters would fit, but the sixth is the full stop, so the character before it moves down too
// and the first line keeps four.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTextCases,
    ::testing::Values(
        LayoutCase{"Empty", "", 100, {}},
        LayoutCase{"NoWrapKeepsOneLine", "hello world", 0, {"hello world"}},
        LayoutCase{"FitsExactly", "hello world", 110, {"hello world"}},
        LayoutCase{"BreaksAtTheSpace", "hello world", 109, {"hello", "world"}},
        LayoutCase{"GreedyFill", "aa bb cc dd", 50, {"aa bb", "cc dd"}},
        LayoutCase{"SpaceRunsVanishAtBreaks", "word   next", 60, {"word", "next"}},
        LayoutCase{"LeadingSpacesKeptWithoutWrap", "  lead", 0, {"  lead"}},
        LayoutCase{"LongWordIsCut", "abcdefghij", 35, {"abc", "def", "ghi", "j"}},
        LayoutCase{"NarrowerThanOneCharacter", "abc", 5, {"a", "b", "c"}},
        LayoutCase{"KanaAndHanBreakAnywhere", "日本語のテキスト", 30, {"日本語", "のテキ", "スト"}},
        LayoutCase{"NoLineStartsWithAFullStop", "こんにちは。", 50, {"こんにち", "は。"}},
        LayoutCase{"HangulBreaksAtSpaces", "타이틀 화면", 40, {"타이틀", "화면"}},
        LayoutCase{"MixedLatinAndHan", "abc标题", 40, {"abc标", "题"}},
        LayoutCase{"NewLines", "a\nb", 0, {"a", "b"}},
        LayoutCase{"WindowsNewLines", "a\r\nb", 100, {"a", "b"}},
        LayoutCase{"EmptyLineKept", "a\n\nb", 0, {"a", "", "b"}},
        LayoutCase{"TrailingNewLine", "a\n", 0, {"a", ""}},
        LayoutCase{"WrapAndNewLine", "one two\nthree", 50, {"one", "two", "three"}},
        LayoutCase{"MalformedBytesStillWrap", "\xFF\xFE\xFD", 20, {"\xFF\xFE", "\xFD"}}),
    [](const auto& info) { return info.param.name; });

// Case doesn't matter, and "_" works like "-". Chinese splits by region or script: TW, HK and Hant
// give face 3, the other Chinese tags here face 2. English, Russian and Spanish share face 1 with
// Korean.
TEST(TextRasterizerFaces, FaceFollowsTheLanguage) {
  struct Case {
    const char* language;
    int face;
  } cases[] = {{"ja", 0}, {"ja-JP", 0}, {"ko", 1}, {"KO_kr", 1}, {"zh", 2}, {"zh-CN", 2}, {"zh-Hans", 2},
               {"zh-TW", 3}, {"zh_HK", 3}, {"zh-Hant-TW", 3}, {"en", 1}, {"ru", 1}, {"es", 1}, {"", 1}};
  for (const Case& c : cases) EXPECT_EQ(TextRasterizer::FaceForLanguage(c.language), c.face) << c.language;
}

// ---- Real glyphs through SDL2_ttf ----

int OpaquePixels(const Image& image) {
  int n = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) n += image.Pixel(x, y).a >= 200 ? 1 : 0;
  }
  return n;
}

// Leftmost and rightmost columns with ink in rows [y0, y1).
std::pair<int, int> InkColumns(const Image& image, int y0, int y1) {
  // Start values that any inked pixel replaces. Without ink the result is {width, -1}, with the
  // left past the right.
  int lo = image.width, hi = -1;
  for (int y = y0; y < y1; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.Pixel(x, y).a > 100) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    }
  }
  return {lo, hi};
}

class TextRasterizerTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite builds its rasterizer, so the driver choice is
  // in place before SDL is used through it.
  static void SetUpTestSuite() { test::UseHeadlessSdlDrivers(); }
  TextRasterizer text;
};

struct Sample {
  const char* text;
  const char* language;
};
constexpr Sample kSamples[] = {{"타이틀", "ko"},  {"Title", "en"},  {"标题", "zh"},
                               {"タイトル", "ja"}, {"Título", "es"}, {"Заголовок", "ru"}};

TEST_F(TextRasterizerTest, EveryAppLanguageRendersRealGlyphs) {
  std::vector<Image> rendered;
  for (const Sample& s : kSamples) {
    // Its own language's face, and the default face, which must cover every language too.
    for (int pass = 0; pass < 2; ++pass) {
      const std::string language = pass == 0 ? s.language : "en";
      TextStyle style;
      style.sizePx = 40;
      style.language = language;
      SCOPED_TRACE(std::string(s.text) + " in the face for " + language);
      EXPECT_TRUE(text.Covers(s.text, style));  // no missing-glyph boxes
      Image image;
      std::string error;
      ASSERT_TRUE(text.Render(s.text, style, image, &error)) << error;
      EXPECT_FALSE(image.Empty());
      EXPECT_GT(OpaquePixels(image), 40);
      // Kept from the first pass only, so each sample appears once in the saved column.
      if (pass == 0) rendered.push_back(image);
    }
  }
  // One column of all six, for a person to look at.
  int w = 0, h = 0;
  // The column's size has to be known before it is made: as wide as the widest picture and as tall
  // as all of them together.
  for (const Image& image : rendered) {
    w = std::max(w, image.width);
    h += image.height;
  }
  Image column(w, h, Rgba8{20, 40, 80, 255});
  int top = 0;
  for (const Image& image : rendered) {
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        // Pixels without ink are skipped, so the background stays visible around the glyphs.
        if (image.Pixel(x, y).a > 0) column.SetPixel(x, top + y, Rgba8{255, 255, 255, image.Pixel(x, y).a});
      }
    }
    top += image.height;
  }
  test::SaveForInspection(column, "texts");
}

TEST_F(TextRasterizerTest, CoversNoticesMissingGlyphs) {
  TextStyle style;
  EXPECT_FALSE(text.Covers("\xF0\x9F\x98\x80", style));  // an emoji is not in the collection
  EXPECT_FALSE(text.Covers("a\xFF", style));             // nor is a malformed byte
  // A line break has no glyph of its own and must not count as missing.
  EXPECT_TRUE(text.Covers("line\nbreak", style));
}

TEST_F(TextRasterizerTest, LineBreakMakesItTaller) {
  TextStyle style;
  Image one, two;
  ASSERT_TRUE(text.Render("Title", style, one));
  ASSERT_TRUE(text.Render("Title\nTitle", style, two));
  EXPECT_EQ(two.width, one.width);
  // The second line must add clearly more than rounding would, at least half the text size.
  EXPECT_GT(two.height, one.height + style.sizePx / 2);
  // Twice the text should bring about twice the ink; asking for more than one and a half times
  // shows that the second line was really drawn.
  EXPECT_GT(OpaquePixels(two), OpaquePixels(one) * 3 / 2);
}

// Measure and Render must agree to the pixel, or room laid out from a measurement would not fit
// the picture.
TEST_F(TextRasterizerTest, RenderIsExactlyTheMeasuredSize) {
  struct Case {
    std::string text;
    TextStyle style;
  };
  // The style's fields go by position: size, bold, colour, wrap width, alignment, language. Empty
  // braces take the defaults.
  std::vector<Case> cases = {
      {"Title", {}},
      {"타이틀 화면으로 돌아가기", {24, true, Color::white(), 120, TextAlign::Center, "ko"}},
      {"保存しました。もう一度お試しください。", {30, false, Color::white(), 200, TextAlign::Right, "ja"}},
      {"Заголовок\nи ещё одна строка", {18, false, Color::white(), 0, TextAlign::Left, "ru"}},
  };
  for (const Case& c : cases) {
    TextSize size = text.Measure(c.text, c.style);
    Image image;
    ASSERT_TRUE(text.Render(c.text, c.style, image));
    EXPECT_EQ(image.width, size.width) << c.text;
    EXPECT_EQ(image.height, size.height) << c.text;
    if (c.style.wrapWidth > 0) {
      EXPECT_LE(size.width, c.style.wrapWidth) << c.text;
      // Shows that the sample really wrapped; a text short enough for one line would meet the
      // width limit without testing it.
      EXPECT_GT(size.lines, 1) << c.text;
    }
  }
}

TEST_F(TextRasterizerTest, AlignmentPlacesShortLinesWithinTheWidest) {
  // The first line has no letters that hang below the baseline, so its ink stays clear of the rows
  // searched for the second line.
  const std::string twoLines = "A much wider first line\nab";
  TextStyle style;
  style.sizePx = 30;
  // One more line adds exactly one line step to the height, so the difference tells where the
  // second line starts.
  int lineSkip = text.Measure("x\nx", style).height - text.Measure("x", style).height;
  std::pair<int, int> ink[3];
  int width = 0;
  TextAlign aligns[] = {TextAlign::Left, TextAlign::Center, TextAlign::Right};
  for (int i = 0; i < 3; ++i) {
    style.align = aligns[i];
    Image image;
    ASSERT_TRUE(text.Render(twoLines, style, image));
    width = image.width;
    ink[i] = InkColumns(image, lineSkip, image.height);  // the second line only
  }
  // A tenth of the width leaves room for the blank margin a glyph has at its side.
  EXPECT_LT(ink[0].first, width / 10);
  EXPECT_GT(ink[2].second, width * 9 / 10);
  const int centre = (ink[1].first + ink[1].second) / 2;
  EXPECT_NEAR(centre, width / 2, width / 20);
}

TEST_F(TextRasterizerTest, ColourAndBoldAreApplied) {
  TextStyle style;
  style.color = Color(1, 0, 0, 0.5f);
  Image regular;
  ASSERT_TRUE(text.Render("Title", style, regular));
  int inked = 0;
  for (int y = 0; y < regular.height; ++y) {
    for (int x = 0; x < regular.width; ++x) {
      Rgba8 p = regular.Pixel(x, y);
      EXPECT_EQ(p.r, 255);  // colour everywhere, also under no coverage (no dark fringes)
      EXPECT_EQ(p.g, 0);
      // Half of 255 is 127.5, so full coverage gives at most 128 after rounding.
      EXPECT_LE(p.a, 128);
      inked += p.a > 0 ? 1 : 0;
    }
  }
  // Without this, a fully transparent picture would pass the checks in the loop.
  EXPECT_GT(inked, 0);

  // Back to full opacity, since OpaquePixels looks for an alpha of 200 or more and the
  // half-transparent colour never reaches it.
  style.color = Color::white();
  style.bold = true;
  Image bold;
  ASSERT_TRUE(text.Render("Title", style, bold));
  style.bold = false;
  Image plain;
  ASSERT_TRUE(text.Render("Title", style, plain));
  EXPECT_GT(OpaquePixels(bold), OpaquePixels(plain) * 5 / 4);
}

TEST_F(TextRasterizerTest, EmptyTextAndBadSizes) {
  TextStyle style;
  // Starts with a size, so the check below shows that Render empties the image rather than leaving
  // it alone.
  Image image(3, 3);
  EXPECT_TRUE(text.Render("", style, image));
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(text.Measure("", style).height, 0);

  std::string error;
  // Empty text succeeds with an empty image, but a size of 0 is an error with a message. Measure
  // has no way to report one and gives 0.
  style.sizePx = 0;
  EXPECT_FALSE(text.Render("Title", style, image, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(text.Measure("Title", style).width, 0);
}

TEST_F(TextRasterizerTest, MissingCollectionFallsBackWithOneLogLine) {
  // Only the two collection paths are replaced; the other entries keep their defaults, and the
  // fallback needs them to exist.
  FontFiles files;
  files.regular = "/nonexistent/NotoSansCJK-Regular.ttc";
  files.bold = "/nonexistent/NotoSansCJK-Bold.ttc";
  // Set up before the rasterizer, so a message logged while the font source is being created is
  // counted too.
  LogCapture log;
  TextRasterizer fallback(CreateSdlFontSource(files));
  TextStyle style;
  Image image;
  ASSERT_TRUE(fallback.Render("Title", style, image));
  EXPECT_GT(OpaquePixels(image), 40);
  // Another size and weight ask for a different face, which gives the missing collection a second
  // chance to be reported.
  style.sizePx = 20;
  style.bold = true;
  ASSERT_TRUE(fallback.Render("Заголовок", style, image));
  EXPECT_TRUE(fallback.Covers("Заголовок", style));
  EXPECT_FALSE(fallback.Covers("타이틀", style));  // the fallback has no Hangul
  // One line for both missing files, however many sizes, weights and calls follow.
  EXPECT_EQ(log.Count("is missing"), 1);
}

TEST_F(TextRasterizerTest, NoFontAtAllIsAnError) {
  // With the fallback paths bad as well, nothing is left to draw with. The error must name the
  // third path, so whoever reads it learns that the fallback was tried too.
  FontFiles files{"/nonexistent/a.ttc", "/nonexistent/b.ttc", "/nonexistent/c.ttf", "/nonexistent/d.ttf"};
  TextRasterizer none(CreateSdlFontSource(files));
  Image image;
  std::string error;
  EXPECT_FALSE(none.Render("Title", TextStyle{}, image, &error));
  EXPECT_NE(error.find("/nonexistent/c.ttf"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
