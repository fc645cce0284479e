// A text in its rect: UTF-8 with "\n" line breaks, wrapped at the rect's
// width, placed by one of nine anchors, in any of the app's languages (the
// font face follows `language`, or the app's language when it is empty).
// Glyphs are rasterised at the screen's pixel size for crisp text and cached
// until the text, its size, wrap width, style or language changes. Best fit
// shrinks the font (between the min and max sizes) until the text fits.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/text_anchor.h"

namespace engine {
class TextRasterizer;
}

namespace engine::ui {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic, public ILayoutElement {
 public:
  Text() : Graphic(kLayoutElement) {}
  const char* TypeName() const override { return "Text"; }
  /// Graphic's fields and "text", "fontSize", "bold", "alignment" (a TextAnchor name),
  /// "lineSpacing", "resizeTextForBestFit", "resizeTextMinSize", "resizeTextMaxSize",
  /// "horizontalOverflow" (Wrap / Overflow), "verticalOverflow" (Truncate / Overflow), "language".
  void Deserialize(FieldReader& in) override;
  ILayoutElement* layoutElement() override { return this; }

  void SetText(std::string text) { text_ = std::move(text); }
  const std::string& text() const { return text_; }

  /// Canvas units (pixels on the reference screen).
  int fontSize = 32;
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  /// Distance between lines as a multiple of the font's own line distance.
  float lineSpacing = 1;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  /// Truncate drops the lines that do not fit the rect's height (the first one always shows).
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  /// "ko", "ja", "zh", "zh-TW", "en", "ru", ...; empty: RenderContext::DefaultLanguage().
  std::string language;

  /// The width the text takes on one line per paragraph, in canvas units.
  float preferredWidth() const override;
  /// The height the text takes wrapped at the rect's width (or unwrapped with Overflow).
  float preferredHeight() const override;
  float minWidth() const override { return 0; }
  float minHeight() const override { return 0; }
  float flexibleWidth() const override { return -1; }
  float flexibleHeight() const override { return -1; }

  /// The font size the last draw used (smaller than fontSize after best fit).
  int drawnFontSize() const { return drawnFontSize_; }
  void Draw(UIDrawContext& context) override;
  bool DrawsOutsideRect() const override {
    return horizontalOverflow == HorizontalWrapMode::Overflow || verticalOverflow == VerticalWrapMode::Overflow;
  }

  /// The rasteriser texts use: the render system's, or one of the UI's own when
  /// nothing draws (logic tests still measure texts).
  static TextRasterizer& Rasterizer();

 private:
  struct LineMetrics {
    int skip = 0;
    int height = 0;
  };
  std::string effectiveLanguage() const;
  LineMetrics Metrics(TextRasterizer& r, int sizePx) const;
  int BestFitSize(TextRasterizer& r, float pxPerUnit, int wrapPx, float rectHeightPx) const;
  float MeasuredHeight(TextRasterizer& r, int sizePx, int wrapPx, int lines, int height) const;

  // What a rendering or a measurement depended on: redone only when it changes.
  struct Key {
    std::string text;
    std::string language;
    int fontSize = 0;
    int wrapPx = 0;
    int align = 0;
    bool bold = false;
    bool bestFit = false;
    float pxPerUnit = 0;
    float rectHeight = 0;
    float lineSpacing = 1;
    int minSize = 0, maxSize = 0;
    bool operator==(const Key&) const = default;
  };
  Key KeyFor(int wrapPx, float pxPerUnit, float rectHeight) const;

  std::string text_;
  Key drawnKey_;
  std::shared_ptr<Sprite> drawn_;
  int drawnLines_ = 0;
  LineMetrics drawnMetrics_;
  int drawnFontSize_ = 0;
  mutable Key widthKey_, heightKey_;
  mutable bool widthKnown_ = false, heightKnown_ = false;
  mutable float width_ = 0, height_ = 0;
};

}  // namespace engine::ui
