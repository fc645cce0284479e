// A development preview: switches the main camera between the heights of
// three screens (1536, 1125 and 768 pixels at 100 pixels per world unit)
// and shows the preview frame of the chosen one.
//
// Templates cannot bind functions, so the preview's buttons are named in
// "lstSizeBtn": the i-th button calls OnClickSizeBtn(i).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine::ui {
class Button;
class Canvas;
}  // namespace engine::ui

namespace Quorbel::Dev {

class ScreenSize : public engine::Component {
 public:
  const char* TypeName() const override { return "ScreenSize"; }
  /// "lstPreview", "lstSizeBtn" (paths), "canvas" (a path).
  void Deserialize(engine::FieldReader& in) override;
  void Awake() override;

  /// Shows lstPreview[index] alone and sets the main camera's size for it.
  void OnClickSizeBtn(int index);
  /// Half the screen height in world units for a preview index; 0 for any other.
  static float OrthographicSizeOf(int index);

  std::vector<engine::Ref<engine::GameObject>> lstPreview;
  std::vector<engine::Ref<engine::ui::Button>> lstSizeBtn;
  /// Kept for the preview's layout; not used by the code.
  engine::Ref<engine::ui::Canvas> canvas;
};

}  // namespace Quorbel::Dev
