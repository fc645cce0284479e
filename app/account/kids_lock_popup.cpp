/*
 * Builds the question of the parental gate, checks each tapped digit against it and reports one
 * result through the stored callback. Open instantiates the template and depends on Awake having
 * run Setup by the time Instantiate returns, since it reads ready_ at once. Key clicks go through
 * OnNumber to Finish, while a close that comes from elsewhere ends in ClosePopup. Both of those
 * ends test and set answered_, so whichever comes first gives the answer and the other stays
 * silent.
 */
#include "app/account/kids_lock_popup.h"

#include <string>

#include "app/util/qb_language_manager.h"
#include "app/util/qb_list_data_manager.h"
#include "app/util/qb_popup_manager.h"
#include "app/util/qb_sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/data/localization.h"
#include "engine/data/template.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace Quorbel::Account {
namespace {

engine::ui::Text* TextAt(engine::Transform* root, std::string_view path) {
  engine::Transform* t = root->Find(path);
  return t ? t->gameObject()->GetComponent<engine::ui::Text>() : nullptr;
}

engine::ui::Button* ButtonAt(engine::Transform* root, std::string_view path) {
  engine::Transform* t = root->Find(path);
  return t ? t->gameObject()->GetComponent<engine::ui::Button>() : nullptr;
}

void PlayClick() {
  if (Util::QBSoundManager* sound = Util::QBSoundManager::Instance())
    sound->PlaySound(Util::QBListDataManager::GetResourceCommonBasePath("sounds") + "button", 1.0f);
}

}  // namespace


// On a nullptr return the callback has been dropped uncalled, so the caller must give the answer
// itself, as ShowKidsLock does.
KidsLockPopup* KidsLockPopup::Open(MembershipManager::KidsLockCallback callback) {
  auto templ = Util::QBPopupManager::LoadPopup(kPopupName);
  if (!templ) return nullptr;  // LoadPopup named the missing template
  engine::GameObject* canvas = engine::Instantiate(templ);
  KidsLockPopup* popup = canvas ? canvas->GetComponent<KidsLockPopup>() : nullptr;
  if (!popup || !popup->ready_) {
    engine::Log::Error(std::string("KidsLockPopup: ") + kPopupName + " is not a usable parental gate");
    if (popup) {
      // Marked as answered before the close signal, so that neither ClosePopup nor a late key
      // press reports a result for a gate that never opened.
      popup->answered_ = true;  // the caller answers for it
      popup->SendSignalClosePopup();
    } else if (canvas) {
      engine::Destroy(canvas);
    }
    return nullptr;
  }
  popup->callback_ = std::move(callback);
  return popup;
}

void KidsLockPopup::Awake() {
  QBBasePopup::Awake();
  ready_ = Setup();
}

// A missing root, number text or digit key makes the gate unusable and returns false. Title,
// question, key labels and close button are optional, because the gate can still be answered
// without them.
bool KidsLockPopup::Setup() {
  engine::Transform* root = transform()->Find("root");
  if (!root) return false;

  // Three different digits from the gate's own stream, so that a seeded run
  // asks the same numbers whatever else drew before.
  std::array<int, 9> digits{1, 2, 3, 4, 5, 6, 7, 8, 9};
  engine::RandomStream& random = engine::Random::Stream("parental gate");
  // Swapping only reorders the nine digits, so the first three cannot repeat. If the array starts
  // 7, 2, 9 after the loop, the answer is 7, 2, 9.
  for (int i = 8; i > 0; --i) std::swap(digits[i], digits[random.Range(0, i)]);
  for (int i = 0; i < kDigitCount; ++i) answer_[i] = digits[i];

  const std::string language = Util::QBLanguageManager::GetLanguageCode(Util::QBLanguageManager::ContentsLanguage());
  std::string words;
  for (int digit : answer_) {
    if (!words.empty()) words += "  ·  ";
    // The number words are looked up in the content language, whereas title and question use the
    // current language of Localization.
    words += engine::Localization::Get("kidslock_number_" + std::to_string(digit), language);
  }
  if (auto* text = TextAt(root, "txt_title")) text->SetText(engine::Localization::Get("kidslock_title"));
  if (auto* text = TextAt(root, "txt_question")) text->SetText(engine::Localization::Get("kidslock_question"));
  engine::ui::Text* numbers = TextAt(root, "txt_numbers");
  if (!numbers) return false;
  numbers->language = language;
  numbers->SetText(words);

  for (int digit = 1; digit <= 9; ++digit) {
    engine::ui::Button* key = ButtonAt(root, "keypad/num_" + std::to_string(digit));
    if (!key) return false;
    if (auto* text = TextAt(root, "keypad/num_" + std::to_string(digit) + "/txt")) text->SetText(std::to_string(digit));
    // The reference is tested at each click, so a click that arrives after the popup is gone does
    // nothing.
    key->onClick.AddListener([self = engine::Ref(this), digit] {
      if (self) self->OnNumber(digit);
    });
  }
  if (engine::ui::Button* close = ButtonAt(root, "btn_close")) {
    close->onClick.AddListener([self = engine::Ref(this)] {
      if (!self) return;
      PlayClick();
      self->Finish(false);
    });
  }
  return true;
}

void KidsLockPopup::OnNumber(int digit) {
  // A scripted desktop run has been seen to deliver one tap's click twice in
  // its frame; the repeat must not count as a second key.
  const std::int64_t frame = engine::Time::frameCount();
  // Dropping a repeat within one frame cannot cost a right entry, as the digits of the answer all
  // differ. A different digit in the same frame still counts.
  if (answered_ || (frame == lastKeyFrame_ && !entered_.empty() && entered_.back() == digit)) return;
  lastKeyFrame_ = frame;
  PlayClick();
  entered_.push_back(digit);
  // The index stays inside answer_, because a wrong digit or the third right one sets answered_.
  // With the answer 7, 2, 9, tapping 7 then 3 fails at index 1.
  const std::size_t at = entered_.size() - 1;
  if (entered_[at] != answer_[at]) {
    Finish(false);
  } else if (entered_.size() == answer_.size()) {
    Finish(true);
  }
}

void KidsLockPopup::Finish(bool pass) {
  if (answered_) return;
  answered_ = true;
  engine::Log::Debug(pass ? "kids lock: passed" : "kids lock: failed");
  // Closed before the answer goes out, so that whatever the answer opens
  // comes up over the menu and keeps its own touch ban.
  auto callback = std::move(callback_);
  SendSignalClosePopup();
  if (callback) callback(KidsLockResult{pass});
}

void KidsLockPopup::ClosePopup() {
  QBBasePopup::ClosePopup();
  if (answered_) return;
  answered_ = true;
  engine::Log::Debug("kids lock: closed without an answer");
  auto callback = std::move(callback_);
  if (callback) callback(KidsLockResult{false});
}

}  // namespace Quorbel::Account
