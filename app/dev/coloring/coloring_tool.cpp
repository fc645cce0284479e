/*
 * Keeps the tool data per slot and passes the current tool on through onChangeTool. Choosing a
 * tool stores it and then notifies, while switching lists notifies with what the slot already
 * holds. InitTool drives the overlay, which must be in the scene by then or the lists stay empty.
 */
#include "app/dev/coloring/coloring_tool.h"

#include "app/dev/coloring/ui_coloring.h"
#include "app/dev/scene_find.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/component_registry.h"
#include "engine/ui/rect_transform.h"

namespace Quorbel::Dev {

void ColoringTool::RegisterComponent() { engine::ComponentRegistry::Add<ColoringTool>("ColoringTool"); }

// A failed search is not remembered, so the next call looks again.
UIColoring* ColoringTool::Overlay() {
  if (!ui_)
    if (engine::GameObject* ui = FindInScene("coloring_ui")) ui_ = engine::Ref<UIColoring>(ui->GetComponent<UIColoring>());
  return ui_.get();
}

void ColoringTool::InitTool() {
  UIColoring* ui = Overlay();
  if (!ui) {
    engine::Log::Warning("[Coloring] no overlay: the tool lists stay empty");
    return;
  }
  ui->InvokFirstBtn(ColoringTypes::COLOR);
  ui->InvokFirstBtn(ColoringTypes::GLITTER);
  ui->InvokFirstBtn(ColoringTypes::PATTERN);
  ui->InitScrollewPosition(lstIconFirstYPos);
  ui->SwitchToolScrollView(0);
}

void ColoringTool::SelectEffect(engine::GameObject* icon, int index, bool isSelected) {
  if (!icon) return;
  auto* rect = dynamic_cast<engine::ui::RectTransform*>(icon->transform());
  if (!rect) return;
  // Raising adds to the present height while lowering restores the stored one, so two raises
  // without a lowering lift the icon by 80.
  engine::Vector2 at = rect->anchoredPosition();
  if (isSelected)
    at.y += kRaise;
  else if (index >= 0 && index < static_cast<int>(lstIconFirstYPos.size()))
    at.y = lstIconFirstYPos[static_cast<size_t>(index)];
  else
    return;
  rect->SetAnchoredPosition(at);
}

void ColoringTool::SettingToolDataColor(ColoringToolData data, bool isSrcTexture) {
  // data is a copy, so the caller's record keeps its own source.
  if (isSrcTexture) data.srcTexture = srcTexture;
  SettingToolData(0, data);
}

void ColoringTool::SettingToolData(int index, const ColoringToolData& data) {
  if (index < 0 || index >= nToolCount) return;
  lstSelectedToolData[static_cast<size_t>(index)] = data;
  if (onChangeTool) onChangeTool(data);
}

void ColoringTool::SwitchToolBar(int index) {
  if (index < 0 || index >= nToolCount) return;
  if (onChangeTool) onChangeTool(lstSelectedToolData[static_cast<size_t>(index)]);
}

}  // namespace Quorbel::Dev
