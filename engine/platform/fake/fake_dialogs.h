// The dialogs of tests: every alert and toast is recorded (and logged like the
// desktop's), nothing is drawn, and the test presses the buttons.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/dialog_service.h"

namespace engine {

struct AlertRecord {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
  double time = 0;   ///< unscaled engine time when shown
  int pressed = -1;  ///< the button pressed, -1 while open
};

struct ToastRecord {
  std::string text;
  bool longDuration = false;
  double time = 0;
};

class FakeDialogs : public IDialogService {
 public:
  void ShowAlert(std::string title, std::string message, std::vector<std::string> buttons,
                 ButtonHandler onButton) override;
  void ShowToast(std::string text, bool longDuration) override;
  bool IsShowing() const override { return !open_.empty(); }
  bool BlocksInput() const override { return IsShowing(); }
  void SetLanguage(std::string code) override { language_ = std::move(code); }

  /// Presses a button of the top alert; false when no alert is up or it has no such button.
  bool Press(int button);
  /// The back key: the second button of a two-button alert, else the only one.
  bool PressBack();

  const std::vector<AlertRecord>& alerts() const { return alerts_; }
  const std::vector<ToastRecord>& toasts() const { return toasts_; }
  /// The top alert's record; nullptr when none is up.
  const AlertRecord* Top() const;
  const std::string& language() const { return language_; }

 private:
  struct Open {
    size_t record;
    ButtonHandler handler;
  };
  std::vector<AlertRecord> alerts_;
  std::vector<ToastRecord> toasts_;
  std::vector<Open> open_;
  std::string language_;
};

}  // namespace engine
