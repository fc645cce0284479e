/*
 * Draws part of a texture, or the target of a tagged camera, over the graphic's rect. Draw chooses
 * the source on each call, so a changed tag or uvRect needs no other update.
 */
#include "engine/ui/raw_image.h"

#include <cmath>

#include "engine/data/field_reader.h"
#include "engine/core/game_object.h"
#include "engine/render/render_device.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/render_texture.h"
#include "engine/render/scene/sprite.h"

namespace engine::ui {

void RawImage::Deserialize(FieldReader& in) {
  Graphic::Deserialize(in);
  in.Resource("texture", texture);
  in.Read("uvRect", uvRect);
  in.Read("cameraTag", cameraTag);
}

void RawImage::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !texture) return;
  // The anchors must coincide for the size delta to be the whole size. A 200 x 100 texture with a
  // uvRect of 0.5 x 1 gives 100 x 100.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta({std::round(texture->width() * uvRect.width), std::round(texture->height() * uvRect.height)});
}

// The vertical flip turns a uvRect with y 0.75 and height 0.25, the top quarter, into y 0.
void RawImage::Draw(UIDrawContext& context) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  // The device counts texture rows from the top.
  Rect uv{uvRect.x, 1 - uvRect.y - uvRect.height, uvRect.width, uvRect.height};
  if (!cameraTag.empty()) {
    for (Camera* camera : Camera::allCameras()) {
      if (!camera->isActiveAndEnabled() || !camera->gameObject()->CompareTag(cameraTag)) continue;
      const Texture* target = camera->targetTexture ? camera->targetTexture->texture() : nullptr;
      // A target is never drawn into itself (this image on a canvas of that very camera).
      if (target && context.device() && context.device()->RenderTarget() != target)
        context.DrawTexture(target, rt->rect(), uv, color);
      // The first enabled match settles it, even if nothing was drawn.
      return;
    }
    return;
  }
  context.DrawRect(texture.get(), rt->rect(), uv, color);
}

}  // namespace engine::ui
