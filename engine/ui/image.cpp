/*
 * Draws a sprite or a plain colour in a rect: whole, as nine pieces that keep the borders' size,
 * or partly by a fill amount. Draw first fits the rect to the sprite's proportions if asked, then
 * picks the way; a sliced image without borders or a filled one at full amount ends up as a single
 * plain quad. The alpha hit test uses the same fitted rect as drawing. An override sprite, when
 * set, replaces the normal one for drawing, sizes and hits.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/data/field_reader.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/ui_fields.h"

namespace engine::ui {

void Image::Deserialize(FieldReader& in) {
  Graphic::Deserialize(in);
  in.Resource("sprite", sprite);
  ReadEnumName(in, "imageType", type, {"Simple", "Sliced", "Filled"});
  in.Read("preserveAspect", preserveAspect);
  in.Read("fillCenter", fillCenter);
  ReadEnumName(in, "fillMethod", fillMethod, {"Horizontal", "Vertical", "Radial360"});
  in.Read("fillOrigin", fillOrigin);
  in.Read("fillAmount", fillAmount);
  in.Read("fillClockwise", fillClockwise);
  if (in.Has("border")) {
    std::vector<float> b;
    in.Read("border", b);
    // A list of another length leaves the border as it was.
    if (b.size() == 4)
      border = {b[0], b[1], b[2], b[3]};
    else
      in.Warn("field 'border' must be [left, bottom, right, top]");
  }
  in.Read("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
  in.Read("alphaHitTestMinimumThreshold", alphaHitTestMinimumThreshold);
}

Sprite* Image::activeSprite() const { return overrideSprite ? overrideSprite.get() : sprite.get(); }

Vector2 Image::nativeSize() const {
  Sprite* s = activeSprite();
  if (!s) return {};
  // At 100 pixels per unit one sprite pixel is one canvas unit; at 200, or with a multiplier of 2,
  // it is half a unit. Settings of zero or less fall back to 100 and 1, which avoids dividing by
  // zero.
  float k = 100.0f / (s->pixelsPerUnit() > 0 ? s->pixelsPerUnit() : 100.0f) /
            (pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f);
  return {s->width() * k, s->height() * k};
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !activeSprite()) return;
  // Joining the anchors makes the size delta the full size instead of an amount added to a
  // stretched area.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta(nativeSize());
}

float Image::preferredWidth() const {
  if (!activeSprite()) return 0;
  // A sliced image asks only for its borders: 10 and 10 on a sprite 50 pixels wide with a native
  // width of 25 give 20 * 25 / 50 = 10.
  if (type == Type::Sliced) return (border.left + border.right) * nativeSize().x / std::max(1, activeSprite()->width());
  return nativeSize().x;
}

float Image::preferredHeight() const {
  if (!activeSprite()) return 0;
  if (type == Type::Sliced) return (border.bottom + border.top) * nativeSize().y / std::max(1, activeSprite()->height());
  return nativeSize().y;
}

Rect Image::DrawRect() const {
  RectTransform* rt = rectTransform();
  Rect r = rt->rect();
  Sprite* s = activeSprite();
  if (!preserveAspect || !s || s->height() == 0 || r.height == 0 || type == Type::Sliced) return r;
  float spriteRatio = static_cast<float>(s->width()) / static_cast<float>(s->height());
  float rectRatio = r.width / r.height;
  Vector2 pivot = rt->pivot();
  // The side that is too long shrinks and the pivot shares out the spare room: a 2:1 sprite in a
  // 100 by 100 rect with pivot y 0.5 becomes 100 by 50, moved up by 25.
  if (spriteRatio > rectRatio) {
    float h = r.width / spriteRatio;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  } else {
    float w = r.height * spriteRatio;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  }
  return r;
}

void Image::Draw(UIDrawContext& context) {
  if (!rectTransform()) return;
  Sprite* s = activeSprite();
  Rect r = DrawRect();
  if (type == Type::Sliced && s && (border.left + border.right + border.top + border.bottom) > 0) return DrawSliced(context, s, r);
  if (type == Type::Filled && fillAmount < 1) return DrawFilled(context, s, r);
  context.DrawRect(s, r, {0, 0, 1, 1}, color);
}

void Image::DrawSliced(UIDrawContext& context, Sprite* s, const Rect& r) {
  float w = static_cast<float>(std::max(1, s->width())), h = static_cast<float>(std::max(1, s->height()));
  Vector2 native = nativeSize();
  float kx = native.x / w, ky = native.y / h;  // canvas units per sprite pixel
  float l = border.left * kx, rr = border.right * kx, b = border.bottom * ky, t = border.top * ky;
  // A rect smaller than its borders shrinks them in proportion.
  if (l + rr > r.width && l + rr > 0) {
    // Borders of 30 and 10 in a width of 20 get f = 0.5 and become 15 and 5, with no middle left.
    float f = r.width / (l + rr);
    l *= f;
    rr *= f;
  }
  if (b + t > r.height && b + t > 0) {
    float f = r.height / (b + t);
    b *= f;
    t *= f;
  }
  // Positions use the scaled borders but uvs the raw sprite pixels, so shrunken borders still show
  // their whole part of the picture.
  const float xs[4] = {r.x, r.x + l, r.x + r.width - rr, r.x + r.width};
  const float ys[4] = {r.y, r.y + b, r.y + r.height - t, r.y + r.height};
  const float us[4] = {0, border.left / w, 1 - border.right / w, 1};
  const float vs[4] = {1, 1 - border.bottom / h, border.top / h, 0};  // image rows run top-down
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !fillCenter) continue;
      Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      if (cell.width <= 0 || cell.height <= 0) continue;
      // Positions go up while vs goes down, so vs[j + 1] is the cell's top edge and the uv height
      // stays positive.
      context.DrawRect(s, cell, {us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]}, color);
    }
}

void Image::DrawFilled(UIDrawContext& context, Sprite* s, const Rect& r) {
  float f = Mathf::Clamp01(fillAmount);
  if (f <= 0) return;
  if (fillMethod == FillMethod::Horizontal) {
    Rect part = r;
    part.width = r.width * f;
    // Cutting the uv by the same share uncovers the picture instead of squashing it.
    Rect uv{0, 0, f, 1};
    if (fillOrigin == 1) {
      part.x = r.x + r.width * (1 - f);
      uv.x = 1 - f;
    }
    return context.DrawRect(s, part, uv, color);
  }
  if (fillMethod == FillMethod::Vertical) {
    Rect part = r;
    part.height = r.height * f;
    // Filling from the bottom shows the image's last rows: at f = 0.25, v runs from 0.75 to 1.
    Rect uv{0, 1 - f, 1, f};
    if (fillOrigin == 1) {
      part.y = r.y + r.height * (1 - f);
      uv.y = 0;
    }
    return context.DrawRect(s, part, uv, color);
  }
  // A clock sweep: a fan from the centre through the rect's border, with the
  // corners the sweep passes so the edges stay straight.
  static constexpr float kStart[4] = {-90, 0, 90, 180};
  // Angles run counter-clockwise from the right, so origins 0 to 3 start at the bottom, right, top
  // and left.
  float a0 = kStart[std::clamp(fillOrigin, 0, 3)];
  float sweep = 360 * f * (fillClockwise ? -1.0f : 1.0f);
  Vector2 c = r.center();
  float hw = r.width / 2, hh = r.height / 2;
  if (hw <= 0 || hh <= 0) return;
  std::vector<float> angles{a0, a0 + sweep};
  float corner = std::atan2(hh, hw) * Mathf::Rad2Deg;
  // A sweep can reach from -450 to 540 degrees, so each corner is tried at several full turns. The
  // strict comparisons skip a corner that is already an end of the sweep.
  for (float base : {corner, 180 - corner, 180 + corner, 360 - corner})
    for (float k = -720; k <= 720; k += 360) {
      float a = base + k;
      if ((sweep < 0 && a < a0 && a > a0 + sweep) || (sweep > 0 && a > a0 && a < a0 + sweep)) angles.push_back(a);
    }
  // The triangles below join neighbours in this list, so it must be in angular order.
  std::sort(angles.begin(), angles.end());
  if (sweep < 0) std::reverse(angles.begin(), angles.end());
  auto boundary = [&](float deg) {
    float dx = std::cos(deg * Mathf::Deg2Rad), dy = std::sin(deg * Mathf::Deg2Rad);
    // The ray stops at the nearer edge: at 45 degrees with hw 50 and hh 30 that is min(70.7,
    // 42.4). A ray parallel to an edge never meets it, hence the huge value.
    float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f, std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f);
    return Vector2{c.x + dx * t, c.y + dy * t};
  };
  auto uvOf = [&](Vector2 p) { return Vector2{(p.x - r.x) / r.width, 1 - (p.y - r.y) / r.height}; };
  std::vector<Vector2> pos, uv;
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    Vector2 p0 = boundary(angles[i]), p1 = boundary(angles[i + 1]);
    for (Vector2 p : {c, p0, p1}) {
      pos.push_back(p);
      uv.push_back(uvOf(p));
    }
  }
  context.DrawTriangles(s, pos.data(), uv.data(), static_cast<int>(pos.size()), color);
}

bool Image::IsRaycastLocationValid(Vector2 local) const {
  if (alphaHitTestMinimumThreshold <= 0) return true;
  Sprite* s = activeSprite();
  // With no pixels to test, the point counts as a hit.
  if (!s || s->image().Empty()) return true;
  Rect r = DrawRect();
  if (r.width <= 0 || r.height <= 0 || !r.Contains(local)) return false;
  // The clamp matters at the far edge, where the share is 1 and the index would be one past the
  // last pixel.
  int x = std::clamp(static_cast<int>((local.x - r.x) / r.width * s->width()), 0, s->width() - 1);
  // Row 0 is the top of the image, so the height share is inverted.
  int y = std::clamp(static_cast<int>((1 - (local.y - r.y) / r.height) * s->height()), 0, s->height() - 1);
  return s->image().Pixel(x, y).a / 255.0f >= alphaHitTestMinimumThreshold;
}

}  // namespace engine::ui
