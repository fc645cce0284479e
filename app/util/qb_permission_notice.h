// The permission notice: a one-time screen for the parents, shown at start on
// Korean devices, listing the permissions the app needs and those it may use
// (the settings record's Require* and Optional* flags). It is the template
// "Permission/Prefabs/PermissionCanvas"; its root carries this component,
// which fills the two lists when the screen is created, stops the game clock
// while it is up, and on confirm remembers "permissionNotice" = 1 and opens
// the main menu.
//
// Template contract (names and references the component relies on):
//   contents, requiredList, optionalList  rects (paths)
//   noticeImage                          an object shown once the lists are filled
//   noticeText                           a text hidden then
//   button                               the confirm button
//   objects "Optional_title", "Optional_desc", "Optional_offset" (hidden
//   without optional permissions), "PermissionEventSystem" (an EventSystem),
//   and the texts "txt_title", "txt_desc", "Required_title", "Optional_title",
//   "Optional_desc", "txt_confirm", which get their localised wording.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace Quorbel::Util {

class QBPermissionNotice : public engine::Component {
 public:
  static constexpr const char* kTemplatePath = "Permission/Prefabs/PermissionCanvas";
  /// Folder of the entries' pictures. Resource paths use "/" on every platform.
  static constexpr const char* kImageFolder = "Permission/Images/";
  static constexpr const char* kNoticeKey = "permissionNotice";
  static constexpr float kListStartHeight = 30;
  static constexpr float kEntryHeight = 221;
  /// Canvas matching on a landscape screen (height) and otherwise.
  static constexpr float kMatchLandscape = 1;
  static constexpr float kMatchPortrait = 0.38f;
  /// The entry pictures, bit i of the masks for the i-th.
  static constexpr std::array<const char*, 5> kEntryImages{
      "qbpermission_internet", "qbpermission_network_state", "qbpermission_camera", "qbpermission_record",
      "qbpermission_write_external"};

  const char* TypeName() const override { return "QBPermissionNotice"; }
  /// "contents", "requiredList", "optionalList", "noticeImage", "noticeText",
  /// "button" (paths in the template), "lstPermissionImage" (names).
  void Deserialize(engine::FieldReader& in) override;
  /// The set-up when the screen is created (see the file comment).
  void Awake() override;

  /// Restarts the game clock, stores "permissionNotice" = 1, opens the main
  /// menu and removes the notice. Only the first call does anything.
  void OnClickConfirm();
  /// Puts one picture under `root` for each set bit of `mask` (entry order),
  /// counting them in nPermissionCount; sets root's height to 30 + 221 per
  /// picture and adds that to the height of `contents`.
  void SettingPermission(engine::ui::RectTransform* root, int mask);

  /// Bits of the required and of the optional permissions.
  int nRequire = 0;
  int nOptional = 0;
  /// Pictures placed in the list filled last.
  int nPermissionCount = 0;
  std::vector<std::string> lstPermissionImage{kEntryImages.begin(), kEntryImages.end()};

  engine::Ref<engine::ui::RectTransform> contents;
  engine::Ref<engine::ui::RectTransform> requiredList;
  engine::Ref<engine::ui::RectTransform> optionalList;
  engine::Ref<engine::GameObject> noticeImage;
  engine::Ref<engine::ui::Text> noticeText;
  engine::Ref<engine::ui::Button> button;

  /// Registers the component type with the template reader (idempotent).
  static void Register();
  /// Opens the main menu: QBSceneController::LoadingMainScene(), or what
  /// SetMainSceneLoader installed.
  static void LoadingMainScene();
  /// Replaces how the main menu is opened (tests); an empty function restores
  /// the scene controller. Reset with the class-wide state.
  static void SetMainSceneLoader(std::function<void()> loader);

 private:
  void ApplyWording();
  engine::GameObject* FindInNotice(const std::string& name) const;
  bool confirmed_ = false;
};

/// The choice at the end of the title scene: on a device whose country is
/// "KR" the notice is shown (its confirm opens the main menu), on any other
/// (an empty one included) the main menu opens at once.
void ShowPermissionNotice();

}  // namespace Quorbel::Util
