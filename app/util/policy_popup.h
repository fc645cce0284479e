// The consent popup of the first run: three check boxes (privacy policy, terms
// of service, the app's terms), each with a read-more link, and a confirm
// button that can be pressed only while all three are ticked. Confirming is
// the only way out: it stores "policy_agree" = 1, tells the caller and
// removes the popup. There is no decline.
//
// The template "PolicyScene/Prefabs/PolicyCanvas" carries this component on
// its root and holds, by name: "root" with "txt_title", "root/ok_btn" (a
// Button) with "txt_ok", and "root/checklist" with the rows "privacy",
// "terms" and "terms_app", each with "message", "link_btn" (with "txt") and
// "check_btn" (a Toggle).
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine::ui {
class Button;
}

namespace Quorbel::Util {

/// The documents behind the three read-more links.
enum class PolicyDocument { Privacy, Terms, TermsApp };

class PolicyPopup : public engine::Component {
 public:
  using Result = std::function<void(bool)>;
  using DocumentOpener = std::function<void(PolicyDocument)>;

  static constexpr int nMaxCheckCount = 3;
  static constexpr const char* kTemplatePath = "PolicyScene/Prefabs/PolicyCanvas";
  static constexpr const char* kSoundPath = "Sound/Common/mover";
  static constexpr float kSoundVolume = 0.7f;

  /// The popup currently open.
  inline static engine::Ref<PolicyPopup> Instacne;

  const char* TypeName() const override { return "PolicyPopup"; }

  /// Shows the consent canvas; `callback` hears true once the parent confirms.
  /// Returns the popup, or nullptr (logged) when the template cannot be made.
  static PolicyPopup* Open(Result callback);

  /// The account module opens the documents; until it says how, a link only
  /// writes a log line.
  static void SetDocumentOpener(DocumentOpener opener);

  /// How many boxes are ticked.
  int GetCheckCount() const { return nCheckCount; }
  engine::ui::Button* GetConfirmButton() const { return confirmButton.get(); }
  engine::Transform* GetRootPopup() const { return rootPopup.get(); }

 private:
  /// Finds the named parts, fills their texts and binds them; false (logged)
  /// when a part is missing.
  bool Setup();
  void OnToggle(bool isOn);
  void OnConfirm();
  void OpenDocument(PolicyDocument document);
  void ShowConfirmLook();

  Result result;
  engine::Ref<engine::Transform> rootPopup;
  engine::Ref<engine::ui::Button> confirmButton;
  int nCheckCount = 0;
  bool confirmed = false;
};

}  // namespace Quorbel::Util
