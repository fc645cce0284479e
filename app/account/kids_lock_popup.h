// The parental gate: "Tap the numbers in this order:" with three different
// numbers from one to nine written as words in the content language, over a
// keypad of the nine digits. A small child who cannot read the words does
// not get through; an adult reads them and taps the digits. The first wrong
// digit, the close button or the back key answers fail.
//
// The template "_common/_ui/popup/prefabs/PopupKidsLock" carries this
// component on its root canvas and holds, by name: "root" with "txt_title",
// "txt_question", "txt_numbers", "btn_close" (a Button) and "keypad" with
// "num_1" … "num_9" (Buttons, each with a Text child "txt").
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/account/membership_manager.h"
#include "app/util/qb_base_popup.h"

namespace Quorbel::Account {

class KidsLockPopup : public Util::QBBasePopup {
 public:
  static constexpr const char* kPopupName = "PopupKidsLock";
  static constexpr int kDigitCount = 3;

  const char* TypeName() const override { return "KidsLockPopup"; }

  /// Bans touches behind the gate, registers it, draws the numbers and binds the keys.
  void Awake() override;
  /// Closing without an answer (the back key) answers fail.
  void ClosePopup() override;

  /// Instantiates the gate; nullptr (logged) when its template cannot be made.
  static KidsLockPopup* Open(MembershipManager::KidsLockCallback callback);

  /// A digit key was pressed.
  void OnNumber(int digit);
  /// The numbers asked for, in order.
  const std::array<int, kDigitCount>& answer() const { return answer_; }
  /// The digits tapped so far.
  const std::vector<int>& entered() const { return entered_; }


 private:
  bool Setup();
  void Finish(bool pass);

  MembershipManager::KidsLockCallback callback_;
  std::array<int, kDigitCount> answer_{};
  std::vector<int> entered_;
  bool answered_ = false;
  std::int64_t lastKeyFrame_ = -1;
  bool ready_ = false;
};

}  // namespace Quorbel::Account
