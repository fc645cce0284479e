// A drop-down: shows the chosen option's text (and picture) and, when
// pressed, opens a list of all options as a child named "Dropdown List" with
// rows under "Viewport/Content" (the first row there is the inactive row
// template, then one row per option). Choosing a row sets the value and
// closes the list; a press anywhere else closes it too (a full-screen
// "Blocker" under the root canvas takes that press). The list draws above
// every other canvas. Its look comes from two template files ("template" for
// the list, "itemTemplate" for a row with a Toggle and a Text named
// "Item Label"), or from a plain built-in look tuned by a few fields.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {
class Template;
}

namespace engine::ui {

class Text;

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  struct OptionData {
    std::string text;
    std::shared_ptr<Sprite> image;
  };

  const char* TypeName() const override { return "Dropdown"; }
  /// Selectable's fields and "options" (texts), "value", "captionText", "captionImage" (paths),
  /// "template", "itemTemplate" (template resource paths), "itemHeight", "listHeight",
  /// "itemFontSize", "listColor", "itemTextColor".
  void Deserialize(FieldReader& in) override;
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  std::vector<OptionData> options;
  Ref<Text> captionText;
  Ref<Image> captionImage;
  std::shared_ptr<Template> listTemplate;
  std::shared_ptr<Template> itemTemplate;
  float itemHeight = 60;
  float listHeight = 400;
  int itemFontSize = 32;
  Color listColor = Color::white();
  Color itemTextColor{0.2f, 0.2f, 0.2f, 1};
  UIEvent<int> onValueChanged;

  int value() const { return value_; }
  /// Clamped to the options; listeners hear of a change.
  void SetValue(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<OptionData>& more);
  /// Shows the chosen option in the caption.
  void RefreshShownValue();

  void Show();
  void Hide();
  bool IsExpanded() const { return list_.get() != nullptr; }
  /// The open list, or nullptr.
  GameObject* list() const { return list_.get(); }

  void OnPointerClick(PointerEventData& eventData) override;

 private:
  void Set(int v, bool notify);
  void OnSelectItem(int index);
  GameObject* MakeList();
  GameObject* MakeRow(Transform* content, int index);

  int value_ = 0;
  Ref<GameObject> list_;
  Ref<GameObject> blocker_;
};

}  // namespace engine::ui
