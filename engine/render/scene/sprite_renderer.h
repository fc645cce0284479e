// Draws a sprite at its object's transform (position, rotation including a
// turn about the y axis, scale), tinted, flipped, in sorting order.
#pragma once

#include <memory>

#include "engine/render/scene/renderer_2d.h"
#include "engine/render/scene/sprite.h"

namespace engine {

class SpriteRenderer : public Renderer2D {
 public:
  const char* TypeName() const override { return "SpriteRenderer"; }
  void Deserialize(FieldReader& in) override;
  void Draw(RenderContext& context, const Camera& camera) override;
  Rect bounds() const override;

  std::shared_ptr<Sprite> sprite;
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;
  /// Draw size in world units instead of the sprite's own (0: the sprite's).
  Vector2 size{0, 0};
};

/// A text drawn in the world (labels of scenes made in code, the start scene's name).
class TextRenderer : public Renderer2D {
 public:
  const char* TypeName() const override { return "TextRenderer"; }
  void Deserialize(FieldReader& in) override;
  void Draw(RenderContext& context, const Camera& camera) override;
  Rect bounds() const override;

  void SetText(std::string t);
  const std::string& text() const { return text_; }
  int fontSize = 64;        // pixels at 100 pixels per unit
  bool bold = false;
  Color color = Color::white();
  std::string language;     // "" = the app's language
  int wrapWidth = 0;        // pixels, 0 = no wrapping

 private:
  std::string text_;
  std::shared_ptr<Sprite> rendered_;
  std::string renderedKey_;
};

}  // namespace engine
