// Underlines a link text with a row of underscores in its child text
// "underline", as many as fit under the text's own width.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine::ui {
class Text;
}

namespace Quorbel::Dev {

class CustomTextUnderline : public engine::Component {
 public:
  const char* TypeName() const override { return "CustomTextUnderline"; }
  /// Takes the child text "underline".
  void Awake() override;
  void Start() override;

  /// Fills `text` with underscores as wide as this object's text.
  void CreateUnderLine(engine::ui::Text* text);
  /// Underscores for a label `ratio` underscores wide: the nearest whole
  /// number, halves to the even one, at least one and at most kMaxUnderscores.
  static int UnderlineCount(float ratio);
  static constexpr int kMaxUnderscores = 512;

  /// The child text that carries the underscores.
  engine::Ref<engine::ui::Text> linkText;
};

}  // namespace Quorbel::Dev
