/*
 * Shows the chosen option and, on a click, opens a list of rows to choose from. Show builds the
 * list below the dropdown, from a template or from code, fills it with one row per option, decides
 * whether it opens downwards or upwards, and lays an invisible blocker over the root canvas. A
 * row's toggle leads to OnSelectItem, which sets the value and closes the list; a press on the
 * blocker only closes it. list_ and blocker_ hold the open pair, and Hide clears both.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/data/field_reader.h"
#include "engine/data/template.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine::ui {
namespace {
constexpr int kListSortingOrder = 30000;  // above every canvas of the app

RectTransform* MakeRect(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                        Vector2 sizeDelta) {
  GameObject* o = GameObject::CreateWith<RectTransform>(name, parent);
  // The cast holds because the object is created with a RectTransform as its transform.
  auto* rt = static_cast<RectTransform*>(o->transform());
  rt->SetAnchorMin(anchorMin);
  rt->SetAnchorMax(anchorMax);
  rt->SetPivot(pivot);
  rt->SetSizeDelta(sizeDelta);
  rt->SetAnchoredPosition({0, 0});
  return rt;
}
}  // namespace

void Dropdown::Deserialize(FieldReader& in) {
  Selectable::Deserialize(in);
  std::vector<std::string> texts;
  in.Read("options", texts);
  // Options from data have text only; pictures are added from code.
  for (auto& t : texts) options.push_back({std::move(t), nullptr});
  in.Read("value", value_);
  in.Ref("captionText", captionText);
  in.Ref("captionImage", captionImage);
  in.Resource("template", listTemplate);
  in.Resource("itemTemplate", itemTemplate);
  in.Read("itemHeight", itemHeight);
  in.Read("listHeight", listHeight);
  in.Read("itemFontSize", itemFontSize);
  in.Read("listColor", listColor);
  in.Read("itemTextColor", itemTextColor);
}

void Dropdown::Awake() {
  Selectable::Awake();
  // The loaded value may not fit the options: 7 with three options becomes 2. No change event is
  // sent for this.
  value_ = options.empty() ? 0 : std::clamp(value_, 0, static_cast<int>(options.size()) - 1);
  RefreshShownValue();
}

void Dropdown::OnDisable() {
  // The blocker hangs below the root canvas, not below this object, so it would stay behind and
  // catch presses if it were not removed here.
  Hide();
  Selectable::OnDisable();
}

void Dropdown::OnDestroy() { Hide(); }

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options.push_back({t, nullptr});
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  // A value outside the options empties the caption and turns its image off.
  const OptionData* o = value_ >= 0 && value_ < static_cast<int>(options.size()) ? &options[value_] : nullptr;
  if (Text* t = captionText.get()) t->SetText(o ? o->text : std::string());
  if (Image* img = captionImage.get()) {
    img->sprite = o ? o->image : nullptr;
    img->SetEnabled(img->sprite != nullptr);
  }
}

void Dropdown::Set(int v, bool notify) {
  int next = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  // Choosing the current value again sends no event.
  if (next == value_) return;
  value_ = next;
  // Value and caption are updated before the listeners run, so a listener that reads the dropdown
  // finds the new choice.
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::OnPointerClick(PointerEventData& eventData) { Show(); }

void Dropdown::OnSelectItem(int index) {
  SetValue(index);
  Hide();
}

GameObject* Dropdown::MakeList() {
  if (listTemplate) return Instantiate(listTemplate, transform());
  // With rows of 40 and a limit of 150, three options give a height of 120, while ten give 150 and
  // scroll.
  float h = std::min(listHeight, itemHeight * static_cast<float>(options.size()));
  // Anchored along the dropdown's bottom edge with the pivot at its own top, so the list hangs
  // below at full width.
  RectTransform* list = MakeRect("Dropdown List", transform(), {0, 0}, {1, 0}, {0.5f, 1}, {0, h});
  list->gameObject()->AddComponent<Image>()->color = listColor;
  RectTransform* viewport = MakeRect("Viewport", list, {0, 0}, {1, 1}, {0, 1}, {0, 0});
  viewport->gameObject()->AddComponent<RectMask2D>();
  RectTransform* content = MakeRect("Content", viewport, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0});
  auto* layout = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  layout->childForceExpandHeight = false;
  // The content grows to the height of all its rows, which gives the scroll rect something to move
  // behind the viewport.
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  auto* scroll = list->gameObject()->AddComponent<ScrollRect>();
  scroll->content = content;
  scroll->viewport = viewport;
  scroll->horizontal = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  return list->gameObject();
}

// Builds one row from the item template or from code, then fills it for the option at index. A
// negative index returns the row unfilled and without a listener.
GameObject* Dropdown::MakeRow(Transform* content, int index) {
  GameObject* row = nullptr;
  if (itemTemplate) {
    row = Instantiate(itemTemplate, content);
  } else {
    RectTransform* rt = MakeRect("Item", content, {0, 1}, {1, 1}, {0.5f, 1}, {0, itemHeight});
    row = rt->gameObject();
    row->AddComponent<Image>()->color = listColor;
    auto* element = row->AddComponent<LayoutElement>();
    // Gives the layout group the height of the row.
    element->minHeightValue = element->preferredHeightValue = itemHeight;
    auto* toggle = row->AddComponent<Toggle>();
    RectTransform* check = MakeRect("Item Checkmark", rt, {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {itemHeight * 0.4f, itemHeight * 0.4f});
    check->SetAnchoredPosition({itemHeight * 0.4f, 0});
    auto* tick = check->gameObject()->AddComponent<Image>();
    tick->color = {0.25f, 0.6f, 1, 1};
    // The tick and the label let presses through to the row, which carries the toggle.
    tick->raycastTarget = false;
    toggle->graphic = tick;
    RectTransform* label = MakeRect("Item Label", rt, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    label->SetOffsetMin({itemHeight * 0.8f, 0});
    label->SetOffsetMax({-10, 0});
    auto* text = label->gameObject()->AddComponent<Text>();
    text->fontSize = itemFontSize;
    text->color = itemTextColor;
    text->alignment = TextAnchor::MiddleLeft;
    text->raycastTarget = false;
  }
  if (!row) return nullptr;
  if (index < 0) return row;  // the row template: left as it is
  const OptionData& o = options[static_cast<size_t>(index)];
  row->SetName("Item " + std::to_string(index) + ": " + o.text);
  Transform* labelT = row->transform()->Find("Item Label");
  // A child named Item Label is preferred; without one, the first text found in the row is used.
  Text* label = labelT ? labelT->gameObject()->GetComponent<Text>() : row->GetComponentInChildren<Text>();
  if (label) label->SetText(o.text);
  if (Transform* imageT = row->transform()->Find("Item Image"))
    if (auto* img = imageT->gameObject()->GetComponent<Image>()) {
      img->sprite = o.image;
      img->SetEnabled(o.image != nullptr);
    }
  Toggle* toggle = row->GetComponent<Toggle>();
  if (!toggle) toggle = row->AddComponent<Toggle>();
  // Set without an event, because marking the current row is not a choice by the user.
  toggle->SetIsOnWithoutNotify(index == value_);
  if (Graphic* tick = toggle->graphic.get()) tick->CrossFadeAlpha(index == value_ ? 1.0f : 0.0f, 0, true);
  // The new toggle state is ignored: pressing the current row switches its toggle off, yet that
  // also counts as picking it and closes the list.
  toggle->onValueChanged.AddListener([this, index](bool) { OnSelectItem(index); });
  return row;
}

void Dropdown::Show() {
  // While a list is open, another click changes nothing.
  if (!IsActive() || !IsInteractable() || list_) return;
  GameObject* list = MakeList();
  if (!list) {
    Log::Error("Dropdown '" + gameObject()->HierarchyPath() + "': its list template could not be built");
    return;
  }
  list->SetName("Dropdown List");
  list->SetActive(true);
  auto* listCanvas = list->GetComponent<Canvas>();
  if (!listCanvas) listCanvas = list->AddComponent<Canvas>();
  // An order of its own lifts the list out of its parent canvas, so masks around the dropdown do
  // not cut it.
  listCanvas->overrideSorting = true;
  listCanvas->sortingOrder = kListSortingOrder;
  list_ = list;

  Transform* content = list->transform()->Find("Viewport/Content");
  if (!content) content = list->transform();
  // A template file may carry rows of its own design time: the list shows ours.
  std::vector<Transform*> old = content->children();
  // Goes through the copy, since destroying a row changes the content's own list of children.
  for (Transform* t : old) DestroyImmediate(t->gameObject());
  if (GameObject* rowTemplate = MakeRow(content, -1)) {
    rowTemplate->SetName("Item");
    // Kept inactive, so the walk of the canvas frame passes over it.
    rowTemplate->SetActive(false);
  }
  for (int i = 0; i < static_cast<int>(options.size()); ++i) MakeRow(content, i);

  // A list that would run off the bottom of the screen opens upwards when
  // there is more room above.
  Canvas* listOwner = RectTransformUtility::CanvasOf(rectTransform());
  Canvas* top = listOwner ? listOwner->rootCanvas() : nullptr;
  auto* listRect = list->GetComponent<RectTransform>();
  if (top && top->rectTransform() && listRect && rectTransform()) {
    Vector3 box[4], screen[4];
    rectTransform()->GetWorldCorners(box);
    top->rectTransform()->GetWorldCorners(screen);
    const float scale = rectTransform()->lossyScale().y;
    // The corners are in world units, so the height is scaled to match: 150 units at a scale of 2
    // need 300.
    const float height = listRect->rect().height * (scale > 0 ? scale : 1.0f);
    const float below = box[0].y - screen[0].y;  // corners: bottom-left first, then clockwise
    const float above = screen[1].y - box[1].y;
    // With 100 below, 500 above and a height of 150 the list flips. If neither side is large
    // enough, the roomier one wins, and a tie stays downwards.
    if (height > below && above > below) {
      // Moves the anchors to the dropdown's top edge and the pivot to the list's bottom, so it
      // grows upwards from there.
      listRect->SetAnchorMin({listRect->anchorMin().x, 1});
      listRect->SetAnchorMax({listRect->anchorMax().x, 1});
      listRect->SetPivot({listRect->pivot().x, 0});
    }
  }

  // The blocker covers the whole root canvas just below the list: a press
  // outside the list lands on it and closes the list.
  Canvas* canvas = RectTransformUtility::CanvasOf(rectTransform());
  Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
  if (root && root->rectTransform()) {
    RectTransform* b = MakeRect("Blocker", root->rectTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    auto* blockerCanvas = b->gameObject()->AddComponent<Canvas>();
    blockerCanvas->overrideSorting = true;
    blockerCanvas->sortingOrder = kListSortingOrder - 1;
    // A clear colour is skipped when drawing but still hit by raycasts, which is what the blocker
    // needs.
    b->gameObject()->AddComponent<Image>()->color = Color::clear();
    auto* button = b->gameObject()->AddComponent<Button>();
    // Without a transition, the button's state does not alter the clear image.
    button->transition = Selectable::Transition::None;
    button->onClick.AddListener([this] { Hide(); });
    blocker_ = b->gameObject();
  }
  Log::Debug("Dropdown '" + gameObject()->HierarchyPath() + "' opened");
}

// May be called when nothing is open; both references are then empty and nothing happens.
void Dropdown::Hide() {
  if (GameObject* l = list_.get()) {
    // Deactivated first, so the list vanishes from drawing and raycasts even if its destruction
    // comes later.
    l->SetActive(false);
    // Not DestroyImmediate, because a row's own toggle event can lead here and its object is still
    // in use.
    Destroy(l);
  }
  if (GameObject* b = blocker_.get()) {
    b->SetActive(false);
    Destroy(b);
  }
  // Show refuses to open while list_ is set, so it is cleared here.
  list_.reset();
  blocker_.reset();
}

}  // namespace engine::ui
