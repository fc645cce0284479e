// The tool palette: remembers the last tool chosen in each icon list (slot 0
// colours, 1 glitters, 2 patterns), hands tools to the canvas through
// onChangeTool and raises the chosen icon. On the scene object "ColoringTool".
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/dev/coloring/coloring_types.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Quorbel::Dev {

class UIColoring;

class ColoringTool : public engine::Component {
 public:
  static constexpr int nToolCount = 4;
  /// How far the chosen icon rises, canvas units.
  static constexpr float kRaise = 40.0f;

  const char* TypeName() const override { return "ColoringTool"; }
  static void RegisterComponent();

  /// The first tool of each list, then the colour list on show.
  void InitTool();
  void SetSrcTextrue(std::shared_ptr<engine::Sprite> texture) { srcTexture = std::move(texture); }
  /// Raises a chosen icon by 40 from where it is, or puts it at its list's rest height.
  void SelectEffect(engine::GameObject* icon, int index, bool isSelected);
  /// The picture-colours crayon takes the board's reference colouring; then slot 0.
  void SettingToolDataColor(ColoringToolData data, bool isSrcTexture);
  /// Stores the tool in slot `index` and makes it current.
  void SettingToolData(int index, const ColoringToolData& data);
  /// Makes slot `index`'s tool current again.
  void SwitchToolBar(int index);

  std::vector<float> lstIconFirstYPos;
  std::array<ColoringToolData, nToolCount> lstSelectedToolData{};
  std::shared_ptr<engine::Sprite> srcTexture;
  std::function<void(const ColoringToolData&)> onChangeTool;
  /// The overlay; found on first use.
  UIColoring* Overlay();

 private:
  engine::Ref<UIColoring> ui_;
};

}  // namespace Quorbel::Dev
