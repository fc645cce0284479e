// The grown-ups' information and settings page ("PopupLoginInfo_landscape",
// opened from the menu's information button behind the parental gate): the
// app's name, its version from the settings record, a close button, the
// content-language selector and a switch that turns all sound off and on
// (remembered across runs: "sound_off").
//
// The template "_common/_ui/popup/prefabs/PopupLoginInfo_landscape" carries
// this component on its root canvas and holds, by name: "root" with
// "txt_title", "txt_appname", "txt_version", "btn_close" (a Button),
// "language" with "txt_label" and "dropdown_slot" (holding the selector
// "dropdown" with its "arrow"), and "sound" with "txt_label" and "btn_sound"
// (a Button whose Image shows the switch's state).
#pragma once

#include "app/util/qb_base_popup.h"
#include "engine/core/object.h"

namespace engine {
class Transform;
}

namespace Quorbel::Account {

class PopupLoginInfo : public Util::QBBasePopup {
 public:
  const char* TypeName() const override { return "PopupLoginInfo"; }

  /// Bans touches behind the page, registers it and fills its texts.
  void Awake() override;
  /// The texts: title, app name, "Version" and the record's version.
  void SettingPopupInfo() override;
  /// The common click, then hides the whole canvas (destroyed 0.5 s later).
  void ClosePopup() override;

  /// The area that the content-language selector fills.
  engine::Transform* languageSlot() const { return languageSlot_.get(); }

  /// The selector's arrow: up while its list is open, down when closed.
  void ChangeDropdownArrowStatus(bool isOpen);
  bool isDropdownOpen() const { return isDropdownOpen_; }

  /// The parent's sound switch: flips the stored choice and applies it.
  void OnClickSoundSwitch();
  void ShowSoundState();

 private:
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::Transform> languageSlot_;
  bool isDropdownOpen_ = false;
};

}  // namespace Quorbel::Account
