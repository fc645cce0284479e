/*
 * Builds the consent canvas from its template, binds its parts by name and keeps the confirm
 * button locked until enough boxes are ticked. Open makes the object and runs Setup, which wires
 * the toggles, links and confirm button to the handlers; from then on the popup is driven by those
 * events. OnToggle keeps the running count that unlocks the button, and OnConfirm ends the popup's
 * life. The document opener is class-wide rather than per popup, so it can be set before a popup
 * exists and is shared by later ones.
 */
#include "app/util/policy_popup.h"

#include <string>
#include <utility>

#include "app/util/qb_popup_manager.h"
#include "app/util/qb_resource_loader.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/localization.h"
#include "engine/data/player_prefs.h"
#include "engine/data/template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace Quorbel::Util {

namespace {
// A function-local static is built on first use, so the opener can be set or reset whatever the
// order in which other files' static objects are initialised.
PolicyPopup::DocumentOpener& Opener() {
  static PolicyPopup::DocumentOpener opener;
  return opener;
}

// Drops the class-wide popup reference and opener when the class state is reset, so neither
// carries over.
const bool kRegistered [[maybe_unused]] = engine::ClassState::Register([] {
  PolicyPopup::Instacne.reset();
  Opener() = nullptr;
});

// Ties a row's object name under "checklist" to its message term and to the document its link
// opens.
struct Row {
  const char* name;
  const char* messageTerm;
  PolicyDocument document;
};
// The number of rows must agree with nMaxCheckCount: with a fourth row and the limit still 3, the
// button would unlock with one box unticked.
constexpr Row kRows[] = {
    {"privacy", "agree_policy", PolicyDocument::Privacy},
    {"terms", "agree_terms", PolicyDocument::Terms},
    {"terms_app", "agree_terms_app", PolicyDocument::TermsApp},
};

const char* DocumentName(PolicyDocument d) {
  switch (d) {
    case PolicyDocument::Privacy: return "privacy";
    case PolicyDocument::Terms: return "terms";
    case PolicyDocument::TermsApp: return "terms_app";
  }
  return "?";
}

// The label follows the button's look: readable white on the green face,
// a muted blue-grey on the pale disabled one.
const engine::Color kLabelReady{1, 1, 1, 1};
const engine::Color kLabelWaiting{0.49f, 0.54f, 0.63f, 1};

void PlayTick() {
  if (QBSoundManager* sound = QBSoundManager::Instance()) sound->PlaySound(PolicyPopup::kSoundPath, PolicyPopup::kSoundVolume);
}

// Accepts a null parent and returns null for a missing child or component, so callers can treat a
// label as optional with a single test.
engine::ui::Text* TextAt(engine::Transform* under, std::string_view path) {
  engine::Transform* t = under ? under->Find(path) : nullptr;
  return t ? t->gameObject()->GetComponent<engine::ui::Text>() : nullptr;
}
}  // namespace

PolicyPopup* PolicyPopup::Open(Result callback) {
  RegisterPopupComponents();
  auto templ = QBResourceLoader::Load<engine::Template>(kTemplatePath);
  if (!templ) return nullptr;  // the loader logged the missing path
  engine::GameObject* canvas = engine::Instantiate(templ);
  if (!canvas) {
    engine::Log::Error(std::string("PolicyPopup: ") + kTemplatePath + " could not be built");
    return nullptr;
  }
  PolicyPopup* popup = canvas->GetComponent<PolicyPopup>();
  // Setup logs its own failures, so only the absent component is reported here. The canvas is
  // destroyed on either failure, and Instacne is assigned only after Setup succeeds, so a partly
  // bound popup is never published.
  if (!popup || !popup->Setup()) {
    if (!popup) engine::Log::Error(std::string("PolicyPopup: ") + kTemplatePath + " has no PolicyPopup on its root");
    engine::Destroy(canvas);
    return nullptr;
  }
  Instacne = popup;
  popup->result = std::move(callback);
  return popup;
}

void PolicyPopup::SetDocumentOpener(DocumentOpener opener) { Opener() = std::move(opener); }

bool PolicyPopup::Setup() {
  auto missing = [](std::string_view what) {
    engine::Log::Error("PolicyPopup: the consent canvas has no " + std::string(what));
    return false;
  };
  rootPopup = transform()->Find("root");
  if (!rootPopup) return missing("\"root\"");
  engine::Transform* okBtn = rootPopup->Find("ok_btn");
  confirmButton = okBtn ? okBtn->gameObject()->GetComponent<engine::ui::Button>() : nullptr;
  if (!confirmButton) return missing("button \"root/ok_btn\"");
  confirmButton->SetInteractable(false);
  confirmButton->onClick.AddListener([this] { OnConfirm(); });

  if (engine::ui::Text* title = TextAt(rootPopup, "txt_title")) title->SetText(engine::Localization::Get("terms_and_policy"));
  if (engine::ui::Text* ok = TextAt(okBtn, "txt_ok")) ok->SetText(engine::Localization::Get("check"));

  engine::Transform* checklist = rootPopup->Find("checklist");
  if (!checklist) return missing("\"root/checklist\"");
  // A missing row or toggle fails the setup, since the count could then not reach the limit.
  // Missing texts and link buttons are passed over.
  for (const Row& row : kRows) {
    engine::Transform* r = checklist->Find(row.name);
    if (!r) return missing(std::string("row \"") + row.name + "\"");
    if (engine::ui::Text* message = TextAt(r, "message")) message->SetText(engine::Localization::Get(row.messageTerm));
    if (engine::ui::Text* link = TextAt(r, "link_btn/txt")) link->SetText(engine::Localization::Get("read_more"));
    // The document is copied into the listener, which therefore does not depend on the loop's row.
    if (engine::Transform* l = r->Find("link_btn"))
      if (auto* button = l->gameObject()->GetComponent<engine::ui::Button>())
        button->onClick.AddListener([this, document = row.document] { OpenDocument(document); });
    engine::Transform* c = r->Find("check_btn");
    auto* toggle = c ? c->gameObject()->GetComponent<engine::ui::Toggle>() : nullptr;
    if (!toggle) return missing(std::string("toggle \"") + row.name + "/check_btn\"");
    toggle->onValueChanged.AddListener([this](bool isOn) { OnToggle(isOn); });
  }
  ShowConfirmLook();
  return true;
}

void PolicyPopup::OnToggle(bool isOn) {
  PlayTick();
  // The count starts at 0 and follows changes only, so it equals the number of ticked boxes as
  // long as the toggles start unticked. Ticking three and clearing one goes 1, 2, 3, 2, which
  // locks the button again.
  nCheckCount += isOn ? 1 : -1;
  engine::Log::Debug(engine::Format("PolicyPopup: {0} of {1} ticked",
                                    {std::to_string(nCheckCount), std::to_string(nMaxCheckCount)}));
  // Once confirmed, a late toggle change must not make the button pressable again.
  if (!confirmed) confirmButton->SetInteractable(nCheckCount >= nMaxCheckCount);
  // Must follow SetInteractable, because the label's colour is read from the button's state.
  ShowConfirmLook();
}

void PolicyPopup::OnConfirm() {
  if (confirmed) return;  // two presses in the frame before the popup is gone
  confirmed = true;
  confirmButton->SetInteractable(false);
  PlayTick();
  engine::Log::Debug("PolicyPopup: confirmed");
  // The callback runs while the popup still exists; destruction is requested last.
  if (result) result(true);
  engine::PlayerPrefs::SetInt("policy_agree", 1);
  engine::Destroy(gameObject());
}

void PolicyPopup::OpenDocument(PolicyDocument document) {
  PlayTick();
  if (Opener()) {
    Opener()(document);
    return;
  }
  engine::Log::Warning(std::string("PolicyPopup: no account module to open the ") + DocumentName(document) + " document");
}

void PolicyPopup::ShowConfirmLook() {
  engine::Transform* okBtn = confirmButton ? confirmButton->transform() : nullptr;
  if (engine::ui::Text* label = TextAt(okBtn, "txt_ok"))
    label->color = confirmButton->interactable() ? kLabelReady : kLabelWaiting;
}

}  // namespace Quorbel::Util
