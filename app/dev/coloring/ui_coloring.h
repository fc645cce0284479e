// The colouring screen's overlay (coloring_ui): the tool-category buttons,
// the three scrolling icon lists (colours, glitters, patterns), the clear and
// save buttons, and the white flash of a saved picture.
//
// Icon lists: each child of "RootScrollView" has "Viewport/Content", whose
// children are the icons: 0 the eraser, 1 the picture-colours crayon (or
// glitter 1, pattern 1), i >= 2 a crayon of one colour (or glitter i,
// pattern i). A colour crayon's child "body_frame" shows a sprite named
// "icon_crayon_" + the colour in hexadecimal digits.
#pragma once

#include <string>
#include <vector>

#include "app/dev/coloring/coloring_types.h"
#include "app/dev/ui_activity_base.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace Quorbel::Dev {

class ColoringTool;
class ColoringMakeRenderTexture;

class UIColoring : public UIActivityBase {
 public:
  enum ColoringSoundIndex { Camera = 4, Clear = 5, Button = 6 };
  /// Units the toolbar moves left per unit of aspect below 2.3.
  static constexpr float kToolBarShift = 112.0f;
  /// Units a list's content loses on the right per unit of aspect above 1.3.
  static constexpr float kContentNarrowing = 700.0f;

  const char* TypeName() const override { return "UIColoring"; }
  static void RegisterComponent();

  void InitUI() override;
  void InitUIObj() override;
  void BindBtnCallback() override;

  /// Narrows the type's list for the screen and presses its first tool (child 1).
  void InvokFirstBtn(ColoringTypes type);
  /// Shows list `index` only and restores its last tool.
  void SwitchToolScrollView(int index);
  /// Appends each list's rest height (child 2's anchored y) to `list`.
  void InitScrollewPosition(std::vector<float>& list);
  /// Every category button disabled-looking, then `button` pressed-looking.
  void ToolPressed(engine::ui::Button* button);
  /// Every icon of the list on show back at its rest height.
  void InitIconSelectedState();
  void BindEraserIconCallback();
  void BindColorIconCallback(int index);
  void BindGlitterIconCallback(int index);
  void BindPatternIconCallback(int index);
  /// Starts the flash unless it runs.
  void ShowFlashEffect();

  /// The content object of list `index`, or nullptr.
  engine::Transform* ListContent(int index) const;
  /// The clamped aspect the toolbar and lists follow.
  static float ClampedAspect(int screenWidth, int screenHeight);
  /// The colour of a crayon sprite name ("icon_crayon_ff8800"), (1, 1, 1, 0) when it does not parse.
  static engine::Color CrayonColor(const std::string& spriteName);

  engine::Ref<ColoringTool> coloringTool;
  int nActiveToolBarIndex = -1;
  std::vector<engine::Ref<engine::GameObject>> lstScrollView;
  std::vector<engine::Ref<engine::ui::Button>> lstToolBarBtn;
  engine::RoutineHandle corFlash;
  engine::Ref<engine::ui::Image> flashImage;
  engine::Ref<ColoringMakeRenderTexture> _coloringRender;
  int nFlashes = 0;  ///< flashes started (the log and tests read it)

 private:
  engine::Routine CorFlash();
  void BindList(int k);
  ColoringToolData BrushOnly() const;
};

}  // namespace Quorbel::Dev
