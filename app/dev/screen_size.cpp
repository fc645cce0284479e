/*
 * Wires each size button to its list position; a click then shows the matching preview frame and
 * resizes the main camera.
 */
#include "app/dev/screen_size.h"

#include "engine/core/game_object.h"
#include "engine/data/field_reader.h"
#include "engine/render/scene/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"

namespace Quorbel::Dev {

void ScreenSize::Deserialize(engine::FieldReader& in) {
  in.RefList("lstPreview", lstPreview);
  in.RefList("lstSizeBtn", lstSizeBtn);
  in.Ref("canvas", canvas);
}

void ScreenSize::Awake() {
  for (size_t i = 0; i < lstSizeBtn.size(); ++i) {
    if (engine::ui::Button* button = lstSizeBtn[i].get()) {
      // The index is captured by value, so each button keeps its own position after the loop has
      // moved on.
      button->onClick.AddListener([self = engine::Ref(this), index = static_cast<int>(i)] {
        if (self) self->OnClickSizeBtn(index);
      });
    }
  }
}

float ScreenSize::OrthographicSizeOf(int index) {
  switch (index) {
    case 0:
      // Half the pixel height over 100 pixels per unit: 1536 / 2 / 100 = 7.68. The next two cases
      // follow from 1125 and 768.
      return 7.68f;
    case 1:
      return 5.625f;
    case 2:
      return 3.84f;
    default:
      return 0;
  }
}

void ScreenSize::OnClickSizeBtn(int index) {
  // Hides every frame first, so at most the chosen one is left showing.
  for (const auto& preview : lstPreview)
    if (preview) preview->SetActive(false);
  if (index >= 0 && index < static_cast<int>(lstPreview.size()) && lstPreview[static_cast<size_t>(index)])
    lstPreview[static_cast<size_t>(index)]->SetActive(true);
  if (engine::Camera* main = engine::Camera::main()) main->orthographicSize = OrthographicSizeOf(index);
}

}  // namespace Quorbel::Dev
