// The base of everything a canvas draws (Image, RawImage, Text): a colour, a
// raycast-target flag, and a tint that selectables fade between their state
// colours (kept apart from `color`, which scene code owns). Graphics draw in
// hierarchy order: parents before children, earlier siblings first.
#pragma once

#include <array>
#include <memory>

#include "engine/core/math.h"
#include "engine/render/render_device.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {
class Camera;
class RenderContext;
class Sprite;
}  // namespace engine

namespace engine::ui {

class Canvas;

/// What a graphic needs to draw itself: the device, and the mapping from its
/// local rect units to window pixels (origin top-left) through its canvas's
/// camera (none for an overlay, whose world units are screen pixels).
class UIDrawContext {
 public:
  UIDrawContext(RenderContext& render, const Camera* camera, const Matrix4& world, Color tint);

  RenderContext& render() const { return render_; }
  RenderDevice* device() const;
  /// A local point (rect units) in window pixels.
  Vector2 ToWindow(Vector2 local) const;
  /// Window pixels per local unit (along the local x axis).
  float pixelsPerUnit() const;
  /// Multiplies every colour drawn: canvas-group alpha and the selectable tint.
  Color tint() const { return tint_; }

  /// Draws a local rectangle showing part of a sprite (uv normalised, y down
  /// from the top of the image) or, without a sprite, a filled rectangle.
  void DrawRect(Sprite* sprite, const Rect& local, Rect uv, Color color);
  /// Draws triangles given in local units (uv as DrawRect).
  void DrawTriangles(Sprite* sprite, const Vector2* local, const Vector2* uv, int count, Color color);
  /// Draws a local rectangle showing part of a device texture (a camera's render target).
  void DrawTexture(const Texture* texture, const Rect& local, Rect uv, Color color);

 private:
  RenderContext& render_;
  const Camera* camera_;
  Matrix4 world_;
  Color tint_;
  float screenHeight_;  // of what is drawn on: the screen or the camera's target
};

class Graphic : public UIBehaviour {
 public:
  /// "color", "raycastTarget".
  void Deserialize(FieldReader& in) override;

  Color color = Color::white();
  /// Whether presses stop at this graphic (false: they pass through).
  bool raycastTarget = true;

  /// The nearest canvas above (or on) the object.
  Canvas* canvas() const;
  /// Draws itself; the default draws nothing.
  virtual void Draw(UIDrawContext& context) {}
  /// Whether a point inside the rect (local units) counts as a hit.
  virtual bool IsRaycastLocationValid(Vector2 localPoint) const { return true; }
  /// Whether it may draw outside its rect (then it is never culled for lying off screen).
  virtual bool DrawsOutsideRect() const { return false; }
  /// Sizes the rect to the content's own size (sprite pixels); the default does nothing.
  virtual void SetNativeSize() {}

  /// Fades the tint towards a colour over `duration` seconds (0: at once).
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
  /// Fades only the tint's alpha.
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  /// The tint now (mid-fade values included).
  Color tintColor() const;

 protected:
  explicit Graphic(uint32_t kind = 0) : UIBehaviour(kGraphic | kind) {}

 private:
  Color fadeFrom_ = Color::white();
  Color fadeTo_ = Color::white();
  double fadeStart_ = 0;
  float fadeDuration_ = 0;
  bool fadeUnscaled_ = true;
};

}  // namespace engine::ui
