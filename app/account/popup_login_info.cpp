/*
 * Fills the settings page with its texts, binds its close and sound buttons and keeps the sound
 * button in step with the stored switch. Awake finds root_ and languageSlot_ once, and the other
 * methods look up their children from these. The sound state is not kept here: each refresh asks
 * SoundSwitch again, so picture and label follow what is stored.
 */
#include "app/account/popup_login_info.h"

#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/qb_sound_manager.h"
#include "app/util/sound_switch.h"
#include "engine/data/resources.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/image.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace Quorbel::Account {
namespace {

// Does nothing when the root, the child or its Text component is absent, so a template may leave
// out a label.
void SetText(engine::Transform* root, std::string_view path, const std::string& text) {
  engine::Transform* t = root ? root->Find(path) : nullptr;
  if (auto* label = t ? t->gameObject()->GetComponent<engine::ui::Text>() : nullptr) label->SetText(text);
}

}  // namespace

void PopupLoginInfo::Awake() {
  QBBasePopup::Awake();
  root_ = transform()->Find("root");
  if (!root_) {
    engine::Log::Error("PopupLoginInfo: the popup has no \"root\"");
    return;
  }
  // May stay null in a template without a selector; ChangeDropdownArrowStatus then records the
  // state and turns no arrow.
  languageSlot_ = root_->Find("language/dropdown_slot");
  if (engine::Transform* close = root_->Find("btn_close")) {
    if (auto* button = close->gameObject()->GetComponent<engine::ui::Button>())
      button->onClick.AddListener([self = engine::Ref(this)] {
        if (self) self->SendSignalClosePopup();
      });
  }
  if (engine::Transform* sound = root_->Find("sound/btn_sound")) {
    if (auto* button = sound->gameObject()->GetComponent<engine::ui::Button>())
      button->onClick.AddListener([self = engine::Ref(this)] {
        if (self) self->OnClickSoundSwitch();
      });
  }
  SettingPopupInfo();
  ShowSoundState();
}

void PopupLoginInfo::ChangeDropdownArrowStatus(bool isOpen) {
  isDropdownOpen_ = isOpen;
  engine::Transform* arrow = languageSlot_ ? languageSlot_->Find("dropdown/arrow") : nullptr;
  if (arrow) arrow->SetLocalEulerAngles({0, 0, isOpen ? 180.0f : 0.0f});
}

void PopupLoginInfo::OnClickSoundSwitch() {
  // Holds the new state, not the current one. With sound on, IsSoundOff is false, so off becomes
  // true: the choice is stored, no click plays and the label changes to the sound-off text.
  const bool off = !Util::SoundSwitch::IsSoundOff();
  // The click is heard when sound comes back on, not as the last sound before it goes.
  Util::SoundSwitch::SetSoundOff(off);
  if (!off)
    if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance())
      sound->PlaySound(Util::QBListDataManager::GetResourceCommonBasePath("sounds") + "button", 1.0f);
  ShowSoundState();
}

void PopupLoginInfo::ShowSoundState() {
  engine::Transform* t = root_ ? root_->Find("sound/btn_sound") : nullptr;
  auto* image = t ? t->gameObject()->GetComponent<engine::ui::Image>() : nullptr;
  // Without the button's Image the label is left as it is too.
  if (!image) return;
  const bool off = Util::SoundSwitch::IsSoundOff();
  const std::string base = Util::QBListDataManager::GetResourceCommonBasePath("images") + "ui/";
  // If the sprite cannot be loaded the old picture stays, but the label below still changes.
  if (auto sprite = engine::Resources::Load<engine::Sprite>(base + (off ? "btn_sound_off" : "btn_sound_on")))
    image->sprite = sprite;
  SetText(root_, "sound/txt_label", engine::Localization::Get(off ? "setting_sound_off" : "setting_sound_on"));
}

// Safe to run with root_ unset, since SetText then returns without touching anything. The
// localized app name wins over the one in the settings record, which serves when no "app_name"
// entry exists.
void PopupLoginInfo::SettingPopupInfo() {
  const Util::QBProjectAppSettings& settings = Util::QBSettingAppInfomation::Instance();
  const std::string appName =
      engine::Localization::Has("app_name") ? engine::Localization::Get("app_name") : settings.AppName;
  SetText(root_, "txt_title", engine::Localization::Get("setting_title"));
  SetText(root_, "txt_appname", appName);
  SetText(root_, "txt_version", engine::Localization::Get("setting_version") + " " + settings.AppVersion);
  SetText(root_, "language/txt_label", engine::Localization::Get("setting_language"));
  SetText(root_, "btn_close/txt", engine::Localization::Get("close"));
}

void PopupLoginInfo::ClosePopup() {
  // The click is started before the base class hides the canvas. It plays for every way of closing
  // that reaches this method, so the close button's listener plays none.
  if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance())
    sound->PlaySound(Util::QBListDataManager::GetResourceCommonBasePath("sounds") + "button", 1.0f);
  // The component sits on the canvas root, so the base hides the whole canvas.
  QBBasePopup::ClosePopup();
}

}  // namespace Quorbel::Account
