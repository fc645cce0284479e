// Bubble tap's screen overlay (the "bubbletap_ui" template): the pop count
// "txt_score" in at least two digits, whose parent shows or hides the whole
// score panel.
#pragma once

#include <string>

#include "app/dev/ui_activity_base.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace Quorbel::Dev {

class UIBubbleTap : public UIActivityBase {
 public:
  const char* TypeName() const override { return "UIBubbleTap"; }
  static void RegisterComponent();

  /// The base InitUI, then finds "txt_score" and shows "00".
  void InitUI() override;

  static void SignalAddScore(int score);
  static void ActiveScore(bool isActive);
  /// A count as the screen shows it: at least two digits (5 -> "05", 123 -> "123").
  static std::string ScoreText(int score);

  static engine::Ref<engine::ui::Text> txtScore;

 private:
  static const bool registered;
};

}  // namespace Quorbel::Dev
