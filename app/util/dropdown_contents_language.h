// The grown-ups' content-language selector: a drop-down of the usable
// languages under their own names (in their own scripts), and an empty last
// option. Choosing one sets the content language, reports it to analytics
// ("language_popup_tap") and has the menu show its title in that language.
//
// Sits on the drop-down's object, beside its Dropdown and Image; "onImage"
// and "offImage" are the looks while the list is open and closed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/util/device_language.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {
class Sprite;
class Transform;
namespace ui {
class Dropdown;
class Image;
}  // namespace ui
}  // namespace engine

namespace Quorbel::Util {

class DropdownContentsLanguage : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  const char* TypeName() const override { return "DropdownContentsLanguage"; }
  static void RegisterComponent();
  /// "onImage", "offImage" (sprite paths).
  void Deserialize(engine::FieldReader& in) override;

  void Awake() override;
  void OnEnable() override;
  /// Builds the options, selects the content language and listens for changes.
  void Start() override;
  /// After the drop-down opened its list: the open look, the rows collected,
  /// the chosen row highlighted, and the list told to report to the popup.
  void OnPointerClick(engine::ui::PointerEventData& eventData) override;

  /// Index 0..6: Korean, English, Chinese, Japanese, Spanish, Portuguese,
  /// Russian; another index (the empty last option) keeps the language. The
  /// event goes out either way.
  void OnChangeValue(int id);
  /// Plays the state on every collected row.
  void SendMessageChangeValue(const std::string& aniName);

  /// A language's name in its own script ("English" for one without).
  static std::string LanguageName(DeviceLanguage language);
  /// The selector's languages: the usable ones without the two Chinese variants.
  static std::vector<DeviceLanguage> SelectorLanguages();

  std::map<int, DeviceLanguage> dicLanguageInfo;
  engine::Ref<engine::ui::Dropdown> languageDropDown;
  int nSelectValue = 0;
  std::vector<engine::Ref<engine::Transform>> lstItem;
  std::shared_ptr<engine::Sprite> onImage;
  std::shared_ptr<engine::Sprite> offImage;
  engine::Ref<engine::ui::Image> image;

 private:
  void ShowLook(const std::shared_ptr<engine::Sprite>& sprite);
};

}  // namespace Quorbel::Util
