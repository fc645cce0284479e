/*
 * Wires the colouring overlay: it looks up the toolbar, icon lists and buttons by object name,
 * then turns presses into tool settings for the colouring tool and into clear or save calls on the
 * canvas. InitUIObj fills lstToolBarBtn and lstScrollView, and BindBtnCallback walks both, so it
 * has to run afterwards. A category press goes through ToolPressed for its look and
 * SwitchToolScrollView for its list. An icon press resets the list on show, marks the icon and
 * builds a ColoringToolData from the icon's position. Objects that are not found leave empty
 * references, which are tested at each use.
 */
#include "app/dev/coloring/ui_coloring.h"

#include <algorithm>
#include <cstdio>

#include "app/dev/coloring/coloring_make_render_texture.h"
#include "app/dev/coloring/coloring_tool.h"
#include "app/dev/scene_find.h"
#include "app/util/qb_list_data_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/data/component_registry.h"
#include "engine/data/resources.h"
#include "engine/ui/rect_transform.h"

namespace Quorbel::Dev {

using Util::QBListDataManager;

namespace {

engine::ui::RectTransform* RectOf(engine::Transform* t) { return dynamic_cast<engine::ui::RectTransform*>(t); }

// Pads to at least two digits: 7 gives "07", 12 gives "12" and 123 stays "123".
std::string TwoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

std::shared_ptr<engine::Sprite> LoadImage(const std::string& path) {
  return engine::Resources::Load<engine::Sprite>(QBListDataManager::GetResourceContentsPath("images") + path);
}

}  // namespace

void UIColoring::RegisterComponent() { engine::ComponentRegistry::Add<UIColoring>("UIColoring"); }

// The casts come before the division, because integer division would turn 1920 x 1080 into 1
// instead of about 1.78. A 1200 x 1000 screen (1.2) is raised to 1.3.
float UIColoring::ClampedAspect(int screenWidth, int screenHeight) {
  return std::clamp(static_cast<float>(screenWidth) / static_cast<float>(screenHeight), 1.3f, 2.3f);
}

// Removes every occurrence of the prefix and parses the rest as an HTML colour, so
// "icon_crayon_ff8800" is read as "#ff8800".
engine::Color UIColoring::CrayonColor(const std::string& spriteName) {
  std::string digits = spriteName;
  const std::string prefix = "icon_crayon_";
  for (size_t at; (at = digits.find(prefix)) != std::string::npos;) digits.erase(at, prefix.size());
  engine::Color colour(1, 1, 1, 0);
  if (!engine::Color::TryParseHtml("#" + digits, colour)) {
    engine::Log::Warning("[Coloring] crayon sprite " + spriteName + " names no colour");
    // Set again so the result does not depend on what a failed parse left in the variable.
    colour = engine::Color(1, 1, 1, 0);
  }
  return colour;
}

void UIColoring::InitUI() {
  UIActivityBase::InitUI();
  if (engine::GameObject* flash = FindUnder(transform(), "SaveFlash")) {
    flashImage = engine::Ref<engine::ui::Image>(flash->GetComponent<engine::ui::Image>());
    if (flashImage) flashImage->color = engine::Color(1, 1, 1, 0);
  }
  const float aspect = ClampedAspect(engine::Screen::width(), engine::Screen::height());
  if (engine::GameObject* bar = FindUnder(transform(), "BottomToolBar"))
    if (auto* rect = RectOf(bar->transform())) {
      engine::Vector2 at = rect->anchoredPosition();
      // At 1920 x 1080 this is (2.3 - 1.78) * 112, about 58 units to the left; from 2.3 upwards
      // nothing moves. The shift starts from the current position, so each call adds another.
      at.x -= (2.3f - aspect) * kToolBarShift;
      rect->SetAnchoredPosition(at);
    }
}

void UIColoring::InitUIObj() {
  if (engine::GameObject* tool = FindInScene("ColoringTool"))
    coloringTool = engine::Ref<ColoringTool>(tool->GetComponent<ColoringTool>());
  lstScrollView.clear();
  if (engine::GameObject* root = FindUnder(transform(), "RootScrollView"))
    for (engine::Transform* child : root->transform()->children()) lstScrollView.emplace_back(child->gameObject());
  lstToolBarBtn.clear();
  if (engine::GameObject* categories = FindUnder(transform(), "ToolCategorys"))
    for (engine::Transform* child : categories->transform()->children())
      if (auto* button = child->gameObject()->GetComponent<engine::ui::Button>()) {
        // Only children with a Button are counted here, while every child of RootScrollView
        // becomes a list. Category and list are paired by position alone, so the two hierarchies
        // must keep the same order.
        lstToolBarBtn.emplace_back(button);
        button->onClick.AddListener([this, button] { ToolPressed(button); });
      }
  // Changes only the look of the first category; it neither shows a list nor sets
  // nActiveToolBarIndex.
  if (!lstToolBarBtn.empty()) ToolPressed(lstToolBarBtn.front().get());
  if (engine::GameObject* canvas = FindInScene("ColoringCanvas"))
    _coloringRender = engine::Ref<ColoringMakeRenderTexture>(canvas->GetComponent<ColoringMakeRenderTexture>());
  if (engine::GameObject* clear = FindUnder(transform(), "ClearBtn"))
    if (auto* button = clear->GetComponent<engine::ui::Button>())
      button->onClick.AddListener([this] {
        if (_coloringRender) _coloringRender->ClearRenderTextrue();
      });
  if (engine::GameObject* save = FindUnder(transform(), "SaveBtn"))
    if (auto* button = save->GetComponent<engine::ui::Button>())
      button->onClick.AddListener([this] {
        ShowFlashEffect();
        if (_coloringRender) _coloringRender->SaveRenderTextureInGallery();
      });
}

// Adds a second listener to each category button, next to the ToolPressed one from InitUIObj.
void UIColoring::BindBtnCallback() {
  for (size_t i = 0; i < lstToolBarBtn.size(); ++i)
    if (lstToolBarBtn[i]) lstToolBarBtn[i]->onClick.AddListener([this, i] { SwitchToolScrollView(static_cast<int>(i)); });
  for (int k = 0; k < 3; ++k) BindList(k);
}

// Each listener keeps the list number and child position from the time of binding. Icons reordered
// later would still act under their old numbers.
void UIColoring::BindList(int k) {
  engine::Transform* content = ListContent(k);
  if (!content) return;
  for (int i = 0; i < content->childCount(); ++i) {
    engine::GameObject* icon = content->GetChild(i)->gameObject();
    auto* button = icon->GetComponent<engine::ui::Button>();
    if (!button) continue;
    engine::Ref<engine::GameObject> iconRef(icon);
    button->onClick.AddListener([this, k, i, iconRef] {
      // Must come before SelectEffect(..., true): it deselects every icon of the active list,
      // which would include the one just pressed.
      InitIconSelectedState();
      if (i == 0) {
        if (coloringTool) coloringTool->SelectEffect(iconRef.get(), 0, true);
        BindEraserIconCallback();
        return;
      }
      if (coloringTool) coloringTool->SelectEffect(iconRef.get(), k, true);
      if (k == 0) BindColorIconCallback(i);
      else if (k == 1) BindGlitterIconCallback(i);
      else BindPatternIconCallback(i);
    });
  }
}

engine::Transform* UIColoring::ListContent(int index) const {
  if (index < 0 || index >= static_cast<int>(lstScrollView.size()) || !lstScrollView[static_cast<size_t>(index)])
    return nullptr;
  engine::GameObject* content = FindUnder(lstScrollView[static_cast<size_t>(index)]->transform(), "Content");
  return content ? content->transform() : nullptr;
}

// Types other than COLOR, GLITTER and PATTERN return before anything changes. The press runs the
// listener added by BindList, so the lists must be bound first.
void UIColoring::InvokFirstBtn(ColoringTypes type) {
  int list = 0;
  if (type == ColoringTypes::GLITTER) list = 1;
  else if (type == ColoringTypes::PATTERN) list = 2;
  else if (type != ColoringTypes::COLOR) return;
  engine::Transform* content = ListContent(list);
  if (!content) return;
  const float aspect = ClampedAspect(engine::Screen::width(), engine::Screen::height());
  if (auto* rect = RectOf(content)) {
    engine::Vector2 offset = rect->offsetMax();
    // At an aspect of 1.78 the right edge moves in by about 0.48 * 700 = 334 units. It is relative
    // to the current offset, so repeated calls narrow the content further.
    offset.x += (aspect - 1.3f) * -kContentNarrowing;
    rect->SetOffsetMax(offset);
  }
  // Child 0 is the eraser, so a list needs at least two children to have a first tool.
  if (content->childCount() > 1)
    if (auto* first = content->GetChild(1)->gameObject()->GetComponent<engine::ui::Button>()) first->onClick.Invoke();
}

// An index without a category button is ignored. A category without a matching list still becomes
// active, with every list hidden.
void UIColoring::SwitchToolScrollView(int index) {
  if (index < 0 || index >= static_cast<int>(lstToolBarBtn.size())) return;
  nActiveToolBarIndex = index;
  for (auto& list : lstScrollView)
    if (list) list->SetActive(false);
  if (index < static_cast<int>(lstScrollView.size()) && lstScrollView[static_cast<size_t>(index)])
    lstScrollView[static_cast<size_t>(index)]->SetActive(true);
  if (coloringTool) coloringTool->SwitchToolBar(index);
}

// A list with fewer than three icons adds 0 rather than nothing, so the values stay in step with
// the list numbers.
void UIColoring::InitScrollewPosition(std::vector<float>& list) {
  for (int k = 0; k < static_cast<int>(lstScrollView.size()); ++k) {
    engine::Transform* content = ListContent(k);
    float y = 0;
    if (content && content->childCount() > 2)
      if (auto* rect = RectOf(content->GetChild(2))) y = rect->anchoredPosition().y;
    list.push_back(y);
  }
}

void UIColoring::ToolPressed(engine::ui::Button* button) {
  // The button's own image: its target graphic is resolved only when it wakes.
  auto show = [](engine::ui::Button* each, const std::shared_ptr<engine::Sprite>& sprite) {
    auto* image = each ? each->gameObject()->GetComponent<engine::ui::Image>() : nullptr;
    if (!image || !sprite) return;
    image->sprite = sprite;
    image->SetNativeSize();
  };
  // Covers the pressed button too, so its pressed sprite has to be set afterwards. A missing
  // sprite leaves the image as it is.
  for (auto& each : lstToolBarBtn) show(each.get(), each ? each->spriteState.disabledSprite : nullptr);
  if (button) show(button, button->spriteState.pressedSprite);
}

// Does nothing while nActiveToolBarIndex is still -1, before the first category switch.
void UIColoring::InitIconSelectedState() {
  if (nActiveToolBarIndex < 0 || nActiveToolBarIndex >= static_cast<int>(lstToolBarBtn.size()) || !coloringTool) return;
  engine::Transform* content = ListContent(nActiveToolBarIndex);
  if (!content) return;
  for (engine::Transform* icon : content->children())
    coloringTool->SelectEffect(icon->gameObject(), nActiveToolBarIndex, false);
}

ColoringToolData UIColoring::BrushOnly() const {
  ColoringToolData data;
  data.brushTexture = LoadImage("brush/colorbrush");
  return data;
}

// Hands the data straight to onChangeTool, unlike the other tools, which go through a
// SettingToolData call.
void UIColoring::BindEraserIconCallback() {
  ColoringToolData data = BrushOnly();
  data.srcColor = engine::Color(1, 1, 1, 1);
  data.coloringType = ColoringTypes::ERASE;
  if (coloringTool && coloringTool->onChangeTool) coloringTool->onChangeTool(data);
}

// Index 1 keeps the transparent white and is marked by the flag passed as true. From 2 on, the
// colour comes from the name of the sprite on the icon's "body_frame"; if any part of that is
// missing, transparent white stays.
void UIColoring::BindColorIconCallback(int index) {
  engine::Color colour(1, 1, 1, 0);
  if (index > 1)
    if (engine::Transform* content = ListContent(0); content && index < content->childCount())
      if (engine::GameObject* body = FindUnder(content->GetChild(index), "body_frame"))
        if (auto* image = body->GetComponent<engine::ui::Image>(); image && image->sprite)
          colour = CrayonColor(image->sprite->name());
  ColoringToolData data = BrushOnly();
  data.srcColor = colour;
  data.coloringType = ColoringTypes::COLOR;
  if (coloringTool) coloringTool->SettingToolDataColor(data, index == 1);
}

// The child position picks the texture: icon 3 loads "glitters/glitter_03". Moving icons in the
// list therefore changes what they paint.
void UIColoring::BindGlitterIconCallback(int index) {
  ColoringToolData data = BrushOnly();
  data.srcTexture = LoadImage("glitters/glitter_" + TwoDigits(index));
  data.srcColor = engine::Color(1, 1, 1, 1);
  data.coloringType = ColoringTypes::GLITTER;
  if (coloringTool) coloringTool->SettingToolData(1, data);
}

void UIColoring::BindPatternIconCallback(int index) {
  ColoringToolData data = BrushOnly();
  data.srcTexture = LoadImage("patterns/pattern_" + TwoDigits(index));
  data.srcColor = engine::Color(1, 1, 1, 1);
  data.coloringType = ColoringTypes::PATTERN;
  if (coloringTool) coloringTool->SettingToolData(2, data);
}

// A save pressed during a flash does not restart it, though the picture is still saved.
void UIColoring::ShowFlashEffect() {
  if (corFlash.IsRunning()) return;
  corFlash = StartRoutine(CorFlash(), "CorFlash");
}

// Fades the image in by 0.1 a frame, holds it for 0.2 seconds and fades it out the same way.
engine::Routine UIColoring::CorFlash() {
  ++nFlashes;
  float alpha = 0;
  if (_coloringRender) _coloringRender->PlayColoringSound(Camera);
  while (alpha < 1) {
    alpha += 0.1f;
    if (flashImage) flashImage->color = engine::Color(1, 1, 1, alpha);
    co_await engine::NextFrame();
  }
  co_await engine::Seconds(0.2f);
  while (alpha >= 0) {
    alpha -= 0.1f;
    // The loop ends only once alpha is below zero, so the clamp makes the last colour written
    // fully transparent.
    if (flashImage) flashImage->color = engine::Color(1, 1, 1, std::max(alpha, 0.0f));
    co_await engine::NextFrame();
  }
  co_await engine::NextFrame();
  corFlash.reset();
}

}  // namespace Quorbel::Dev
