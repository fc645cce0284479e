#include "engine/ui/raw_image.h"

#include <cmath>

#include "engine/data/field_reader.h"
#include "engine/render/scene/sprite.h"

namespace engine::ui {

void RawImage::Deserialize(FieldReader& in) {
  Graphic::Deserialize(in);
  in.Resource("texture", texture);
  in.Read("uvRect", uvRect);
}

void RawImage::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !texture) return;
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta({std::round(texture->width() * uvRect.width), std::round(texture->height() * uvRect.height)});
}

void RawImage::Draw(UIDrawContext& context) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  // The device counts texture rows from the top.
  Rect uv{uvRect.x, 1 - uvRect.y - uvRect.height, uvRect.width, uvRect.height};
  context.DrawRect(texture.get(), rt->rect(), uv, color);
}

}  // namespace engine::ui
