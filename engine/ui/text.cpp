/*
 * Measures text and draws it as a rendered picture sized in device pixels. Draw builds a key from
 * the inputs of the picture and renders again when the key differs from the last one; the
 * preferred sizes keep separate results under keys of their own, at one pixel per unit. Line
 * spacing is not rendered in: measured line metrics place the lines when drawing and correct the
 * heights when measuring.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/data/field_reader.h"
#include "engine/render/scene/render_context.h"
#include "engine/render/scene/render_system.h"
#include "engine/render/scene/sprite.h"
#include "engine/render/text_rasterizer.h"
#include "engine/ui/ui_fields.h"

namespace engine::ui {

void Text::Deserialize(FieldReader& in) {
  Graphic::Deserialize(in);
  in.Read("text", text_);
  in.Read("fontSize", fontSize);
  in.Read("bold", bold);
  ReadEnumName(in, "alignment", alignment, kTextAnchorNames);
  in.Read("lineSpacing", lineSpacing);
  in.Read("resizeTextForBestFit", resizeTextForBestFit);
  in.Read("resizeTextMinSize", resizeTextMinSize);
  in.Read("resizeTextMaxSize", resizeTextMaxSize);
  ReadEnumName(in, "horizontalOverflow", horizontalOverflow, {"Wrap", "Overflow"});
  ReadEnumName(in, "verticalOverflow", verticalOverflow, {"Truncate", "Overflow"});
  in.Read("language", language);
}

TextRasterizer& Text::Rasterizer() {
  // The current render system's rasterizer is preferred; the static one lets text be measured when
  // there is no render system.
  if (RenderSystem* rs = RenderSystem::Current()) return rs->text();
  static TextRasterizer own;
  return own;
}

std::string Text::effectiveLanguage() const { return language.empty() ? RenderContext::DefaultLanguage() : language; }

namespace {
TextAlign LineAlign(TextAnchor a) {
  // Relies on TextAnchor listing left, centre and right for each row: value 5 gives column 2,
  // right.
  int column = static_cast<int>(a) % 3;
  return column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Center : TextAlign::Right;
}
int ClampPx(float px) { return std::clamp(static_cast<int>(std::lround(px)), 1, 2048); }
}  // namespace

Text::LineMetrics Text::Metrics(TextRasterizer& r, int sizePx) const {
  TextStyle style;
  style.sizePx = sizePx;
  style.bold = bold;
  style.language = effectiveLanguage();
  // The step between lines is what a second line adds: heights of 20 and 44 give a skip of 24.
  int one = r.Measure("Ag", style).height;
  int two = r.Measure("Ag\nAg", style).height;
  return {two - one, one};
}

float Text::MeasuredHeight(TextRasterizer& r, int sizePx, int wrapPx, int lines, int height) const {
  if (lineSpacing == 1 || lines < 2) return static_cast<float>(height);
  LineMetrics m = Metrics(r, sizePx);
  // Spacing stretches the steps but not the last line: 3 lines, skip 24, height 20 and spacing 1.5
  // give 2 * 24 * 1.5 + 20 = 92.
  return (lines - 1) * m.skip * lineSpacing + m.height;
}

Text::Key Text::KeyFor(int wrapPx, float pxPerUnit, float rectHeight) const {
  Key k;
  k.text = text_;
  k.language = effectiveLanguage();
  k.fontSize = fontSize;
  k.wrapPx = wrapPx;
  k.align = static_cast<int>(alignment);
  k.bold = bold;
  k.bestFit = resizeTextForBestFit;
  k.pxPerUnit = pxPerUnit;
  // Left at 0 without best fit, so that a change of the rect's height alone does not render the
  // text again.
  k.rectHeight = resizeTextForBestFit ? rectHeight : 0;
  k.lineSpacing = lineSpacing;
  k.minSize = resizeTextForBestFit ? resizeTextMinSize : 0;
  k.maxSize = resizeTextForBestFit ? resizeTextMaxSize : 0;
  return k;
}

float Text::preferredWidth() const {
  Key key = KeyFor(0, 1, 0);
  if (!widthKnown_ || !(key == widthKey_)) {
    widthKnown_ = true;
    TextStyle style;
    style.sizePx = ClampPx(static_cast<float>(fontSize));
    style.bold = bold;
    style.language = effectiveLanguage();
    width_ = static_cast<float>(Rasterizer().Measure(text_, style).width);
    widthKey_ = std::move(key);
  }
  return width_;
}

float Text::preferredHeight() const {
  RectTransform* rt = rectTransform();
  // At least 1 when wrapping, because 0 stands for no wrapping.
  int wrap = horizontalOverflow == HorizontalWrapMode::Wrap && rt ? std::max(1, static_cast<int>(rt->size().x)) : 0;
  Key key = KeyFor(wrap, 1, 0);
  if (!heightKnown_ || !(key == heightKey_)) {
    heightKnown_ = true;
    TextStyle style;
    style.sizePx = ClampPx(static_cast<float>(fontSize));
    style.bold = bold;
    style.language = effectiveLanguage();
    style.wrapWidth = wrap;
    TextRasterizer& r = Rasterizer();
    TextSize s = r.Measure(text_, style);
    height_ = MeasuredHeight(r, style.sizePx, wrap, s.lines, s.height);
    heightKey_ = std::move(key);
  }
  return height_;
}

int Text::BestFitSize(TextRasterizer& r, float pxPerUnit, int wrapPx, float rectHeightPx) const {
  int lo = std::max(1, resizeTextMinSize), hi = std::max(lo, resizeTextMaxSize);
  TextStyle style;
  style.bold = bold;
  style.language = effectiveLanguage();
  style.wrapWidth = wrapPx;
  RectTransform* rt = rectTransform();
  float rectWidthPx = rt ? rt->size().x * pxPerUnit : 0;
  auto fits = [&](int units) {
    style.sizePx = ClampPx(units * pxPerUnit);
    TextSize s = r.Measure(text_, style);
    return MeasuredHeight(r, style.sizePx, wrapPx, s.lines, s.height) <= rectHeightPx + 0.5f &&
           s.width <= rectWidthPx + 0.5f;
  };
  if (fits(hi)) return hi;
  while (lo < hi) {  // the largest size that fits; the minimum when none does
    // Rounding up keeps the search moving: with 25 and 26 left, rounding down would try 25 again
    // and, if it fits, never end.
    int mid = (lo + hi + 1) / 2;
    if (fits(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

void Text::Draw(UIDrawContext& context) {
  RectTransform* rt = rectTransform();
  if (!rt || text_.empty()) return;
  float ppu = context.pixelsPerUnit();
  if (ppu <= 1e-4f) return;
  Rect r = rt->rect();
  TextRasterizer* raster = context.render().text();
  if (!raster) return;
  // The small addition keeps a product such as 149.995 from losing a whole pixel of wrap width.
  int wrapPx = horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(1, static_cast<int>(std::floor(r.width * ppu + 0.01f))) : 0;
  Key key = KeyFor(wrapPx, ppu, r.height);
  if (!(key == drawnKey_)) {
    drawnKey_ = std::move(key);
    const std::string& lang = drawnKey_.language;
    int units = resizeTextForBestFit ? BestFitSize(*raster, ppu, wrapPx, r.height * ppu) : fontSize;
    drawnFontSize_ = units;
    TextStyle style;
    style.sizePx = ClampPx(units * ppu);
    style.bold = bold;
    style.language = lang;
    style.wrapWidth = wrapPx;
    style.align = LineAlign(alignment);
    drawn_ = context.render().RenderText(text_, style);
    // Measured with the same style as the picture, so the line count matches its wrapping.
    drawnLines_ = raster->Measure(text_, style).lines;
    drawnMetrics_ = drawnLines_ > 1 ? Metrics(*raster, style.sizePx) : LineMetrics{};
  }
  if (!drawn_ || drawn_->width() == 0 || drawn_->height() == 0) return;
  float w = drawn_->width() / ppu;
  int lines = drawnLines_;
  float skip = drawnMetrics_.skip * lineSpacing / ppu;
  auto heightOf = [&](int n) {
    if (n <= 1 || lines <= 1) return static_cast<float>(lines <= 1 ? drawn_->height() : drawnMetrics_.height) / ppu;
    return (n - 1) * skip + drawnMetrics_.height / ppu;
  };
  int visible = lines;
  // Drops whole lines from the end but keeps at least one: at one pixel per unit, with a rect 50
  // high, skip 24 and height 20, three lines need 68 and two need 44, so two stay.
  if (verticalOverflow == VerticalWrapMode::Truncate)
    while (visible > 1 && heightOf(visible) > r.height + 0.5f / ppu) --visible;
  float h = lines <= 1 ? drawn_->height() / ppu : heightOf(visible);
  float fx = HorizontalFraction(alignment), fy = VerticalFractionFromTop(alignment);
  float x = r.x + (r.width - w) * fx;
  // Y grows upward. With a rect 100 high, text 40 high and a fraction of 0.5, the top lies 30
  // below the rect's top edge.
  float top = r.y + r.height - (r.height - h) * fy;
  if (lines <= 1 || (lineSpacing == 1 && visible == lines)) {
    context.DrawRect(drawn_.get(), {x, top - drawn_->height() / ppu, w, drawn_->height() / ppu}, {0, 0, 1, 1}, color);
    return;
  }
  // Each line is a strip of the rendered picture, placed at the asked spacing.
  float imageH = static_cast<float>(drawn_->height());
  int rowSkip = drawnMetrics_.skip;
  for (int i = 0; i < visible; ++i) {
    float row0 = static_cast<float>(i * rowSkip);
    // The last strip runs to the picture's bottom, so rows beyond the regular step are kept.
    float row1 = i == lines - 1 ? imageH : static_cast<float>((i + 1) * rowSkip);
    if (row1 <= row0) continue;
    float lineTop = top - i * skip;
    float sh = (row1 - row0) / ppu;
    context.DrawRect(drawn_.get(), {x, lineTop - sh, w, sh}, {0, row0 / imageH, 1, (row1 - row0) / imageH}, color);
  }
}

}  // namespace engine::ui
