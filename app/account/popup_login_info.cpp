#include "app/account/popup_login_info.h"

#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_setting_app_infomation.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace Quorbel::Account {
namespace {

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
  languageSlot_ = root_->Find("language/dropdown_slot");
  if (engine::Transform* close = root_->Find("btn_close")) {
    if (auto* button = close->gameObject()->GetComponent<engine::ui::Button>())
      button->onClick.AddListener([self = engine::Ref(this)] {
        if (self) self->SendSignalClosePopup();
      });
  }
  SettingPopupInfo();
}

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
  if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance())
    sound->PlaySound(Util::QBListDataManager::GetResourceCommonBasePath("sounds") + "button", 1.0f);
  // The component sits on the canvas root, so the base hides the whole canvas.
  QBBasePopup::ClosePopup();
}

}  // namespace Quorbel::Account
