/*
 * Fills a drop-down with language names and passes the user's choice on to the language manager,
 * the event log and the main scene. Awake finds the sibling components that the later calls rely
 * on, and Start builds the options before it listens for changes. A click that finds the list open
 * collects its rows, and the row states are then played on that collection. Option index, row
 * index and nSelectValue share one numbering, starting at 0 with the first language.
 */
#include "app/util/dropdown_contents_language.h"

#include <algorithm>

#include "app/dev/main_scene.h"
#include "app/util/dropdown_trigger_active.h"
#include "app/util/qb_firebase_manager.h"
#include "app/util/qb_language_manager.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"

namespace Quorbel::Util {
namespace {

// A row without an animator of its own still shows which one is chosen.
void PlayRowState(engine::Transform* row, const std::string& state) {
  if (!row) return;
  if (auto* animator = row->gameObject()->GetComponent<engine::Animator>()) {
    animator->Play(state);
    return;
  }
  if (auto* look = row->gameObject()->GetComponent<engine::ui::Image>())
    look->color = state == "Highlighted" ? engine::Color{1.0f, 0.93f, 0.62f, 1} : engine::Color::white();
}

}  // namespace

void DropdownContentsLanguage::RegisterComponent() {
  // The trigger is registered here too, since this class is what puts it on the list.
  engine::ComponentRegistry::Add<DropdownContentsLanguage>("DropdownContentsLanguage");
  engine::ComponentRegistry::Add<DropdownTriggerActive>("DropdownTriggerActive");
}

void DropdownContentsLanguage::Deserialize(engine::FieldReader& in) {
  in.Resource("onImage", onImage);
  in.Resource("offImage", offImage);
}

void DropdownContentsLanguage::Awake() {
  languageDropDown = gameObject()->GetComponent<engine::ui::Dropdown>();
  image = gameObject()->GetComponent<engine::ui::Image>();
}

// Each enabling starts from the closed look, whatever was shown before.
void DropdownContentsLanguage::OnEnable() { ShowLook(offImage); }

std::vector<DeviceLanguage> DropdownContentsLanguage::SelectorLanguages() {
  std::vector<DeviceLanguage> languages(QBLanguageManager::usableLanguages.begin(),
                                        QBLanguageManager::usableLanguages.end());
  // LanguageName gives all three Chinese values the same text, so the variants would show up as
  // rows nobody could tell apart.
  std::erase(languages, DeviceLanguage::ChineseSimplified);
  std::erase(languages, DeviceLanguage::ChineseTraditional);
  return languages;
}

std::string DropdownContentsLanguage::LanguageName(DeviceLanguage language) {
  switch (language) {
    case DeviceLanguage::Korean: return "한국어";
    case DeviceLanguage::Chinese:
    case DeviceLanguage::ChineseSimplified:
    case DeviceLanguage::ChineseTraditional: return "中文";
    case DeviceLanguage::Japanese: return "日本語";
    case DeviceLanguage::Spanish: return "Español";
    case DeviceLanguage::Portuguese: return "Português";
    case DeviceLanguage::Russian: return "Русский";
    default: return "English";
  }
}

void DropdownContentsLanguage::Start() {
  engine::ui::Dropdown* dropdown = languageDropDown.get();
  if (!dropdown) {
    engine::Log::Error("DropdownContentsLanguage: no Dropdown on " + gameObject()->name());
    return;
  }
  const std::vector<DeviceLanguage> languages = SelectorLanguages();
  std::vector<std::string> texts;
  dicLanguageInfo.clear();
  for (int i = 0; i < static_cast<int>(languages.size()); ++i) {
    dicLanguageInfo[i] = languages[static_cast<size_t>(i)];
    texts.push_back(LanguageName(languages[static_cast<size_t>(i)]));
  }
  // It takes the index after the last language and gets no entry in dicLanguageInfo.
  texts.emplace_back();  // the empty last option
  dropdown->ClearOptions();
  dropdown->AddOptions(texts);
  dropdown->RefreshShownValue();

  const DeviceLanguage current = QBLanguageManager::ContentsLanguage();
  auto it = std::find(languages.begin(), languages.end(), current);
  // A content language that is not among the options, such as a Chinese variant, selects option 0.
  nSelectValue = it == languages.end() ? 0 : static_cast<int>(it - languages.begin());
  // Set without notification and before the listener is added, so that showing the stored language
  // does not count as a choice and send an event.
  dropdown->SetValueWithoutNotify(nSelectValue);
  // The listener holds a Ref and checks it, so a change reported after this component is gone does
  // nothing.
  dropdown->onValueChanged.AddListener([self = engine::Ref(this)](int id) {
    if (self) self->OnChangeValue(id);
  });
}

void DropdownContentsLanguage::OnChangeValue(int id) {
  ShowLook(offImage);
  nSelectValue = id;
  // The positions must match the order of SelectorLanguages, from which Start builds the options;
  // a language added or moved there needs the same change here.
  static constexpr DeviceLanguage kByOption[] = {DeviceLanguage::Korean,   DeviceLanguage::English,
                                                 DeviceLanguage::Chinese,  DeviceLanguage::Japanese,
                                                 DeviceLanguage::Spanish,  DeviceLanguage::Portuguese,
                                                 DeviceLanguage::Russian};
  if (id >= 0 && id < static_cast<int>(std::size(kByOption))) QBLanguageManager::SetContentsLanguage(kByOption[id]);
  // Sent after the language is set, so "type" carries the new language, or the unchanged one for
  // the empty option.
  QBFirebaseManager::SendEventLog(
      "language_popup_tap",
      QBFirebaseManager::Params{{"type", QBLanguageManager::GetLanguageCode(QBLanguageManager::ContentsLanguage())}});
  if (engine::GameObject* menu = engine::GameObject::Find("MainScene"))
    if (auto* scene = menu->GetComponent<Dev::MainScene>()) scene->ChangeLanguageContents();
}

void DropdownContentsLanguage::OnPointerClick(engine::ui::PointerEventData& /*eventData*/) {
  engine::ui::Dropdown* dropdown = languageDropDown.get();
  engine::GameObject* list = dropdown ? dropdown->list() : nullptr;
  if (!list) return;
  ShowLook(onImage);
  // Added once per list, however often it is clicked. Its Awake and OnDestroy report the list's
  // opening and closing to the popup.
  if (!list->GetComponent<DropdownTriggerActive>()) list->AddComponent<DropdownTriggerActive>();
  lstItem.clear();
  // With seven languages there are nine children, and children 1 to 7 become lstItem 0 to 6, so an
  // option's index finds its row. Writing i + 1 < size avoids the wrap-around of size - 1 when
  // there are no children.
  if (engine::Transform* content = list->transform()->Find("Viewport/Content")) {
    const std::vector<engine::Transform*> rows = content->children();
    // The first child is the row template and the last the empty option.
    for (size_t i = 1; i + 1 < rows.size(); ++i) lstItem.emplace_back(rows[i]);
  }
  // After the empty option was chosen nSelectValue equals the number of rows, and no row is
  // highlighted.
  if (nSelectValue >= 0 && nSelectValue < static_cast<int>(lstItem.size()))
    PlayRowState(lstItem[static_cast<size_t>(nSelectValue)].get(), "Highlighted");
}

void DropdownContentsLanguage::SendMessageChangeValue(const std::string& aniName) {
  for (auto& row : lstItem) PlayRowState(row.get(), aniName);
}

void DropdownContentsLanguage::ShowLook(const std::shared_ptr<engine::Sprite>& sprite) {
  // A sprite that was not given leaves the current picture in place.
  if (image && sprite) image->sprite = sprite;
}

}  // namespace Quorbel::Util
