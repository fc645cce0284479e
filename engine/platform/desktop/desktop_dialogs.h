// Alerts and toasts drawn by the engine itself above everything: a dimmed
// screen, a rounded white panel sized to the wrapped texts and big buttons;
// toasts as a dark pill near the bottom that fades in and out. Alerts are
// modal: the pointer presses and the back key go to the alert, and
// BlocksInput() tells the scene to look away. Every alert and toast is also
// logged at info level ("dialog: ...", "toast: ..."), with the centres of the
// buttons in window pixels, so a scripted session can expect them and tap them.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/desktop/dialog_layout.h"
#include "engine/platform/desktop/overlay_painter.h"
#include "engine/platform/dialog_service.h"
#include "engine/platform/platform.h"

namespace engine {

class DesktopDialogs : public IDialogService, public PlatformFrameHook {
 public:
  DesktopDialogs();
  ~DesktopDialogs() override;

  void ShowAlert(std::string title, std::string message, std::vector<std::string> buttons,
                 ButtonHandler onButton) override;
  void ShowToast(std::string text, bool longDuration) override;
  bool IsShowing() const override { return !alerts_.empty(); }
  bool BlocksInput() const override;
  void SetLanguage(std::string code) override;

  void PlatformFrame() override;
  void PlatformDraw(RenderContext& context) override;

  /// The top alert's layout on the current screen (nullopt when none is up).
  std::optional<DialogLayout> CurrentLayout();
  /// The toast on screen now, if any.
  std::optional<std::string> VisibleToast() const;
  /// Number of toasts waiting behind the one on screen.
  size_t QueuedToasts() const { return toasts_.empty() ? 0 : toasts_.size() - 1; }

 private:
  struct Alert {
    std::string title, message;
    std::vector<std::string> labels;
    ButtonHandler handler;
    DialogLayout layout;
    int layoutWidth = 0, layoutHeight = 0;
    std::string layoutLanguage;
    OverlayText titleText, messageText;
    std::vector<OverlayText> buttonTexts;
  };
  struct Toast {
    std::string text;
    double seconds = 0;
    double start = -1;  // unscaled time it came on screen; -1 while waiting
    OverlayText picture;
  };

  TextRasterizer& Text();
  /// Lays the alert out again when the screen or the language changed; true when it did.
  bool EnsureLayout(Alert& alert);
  void LogButtons(Alert& alert);
  void Press(int button);
  int HitButton(const Alert& alert, Vector2 window) const;
  void HandleAlertInput();
  void AgeToasts(double now);
  void DrawAlert(RenderContext& context, Alert& alert);
  void DrawToast(RenderContext& context, Toast& toast, double now);

  std::vector<std::unique_ptr<Alert>> alerts_;  // the last is on top
  std::deque<Toast> toasts_;
  std::string language_;
  std::unique_ptr<TextRasterizer> ownText_;  // when no render system is there to lend one
  std::map<int, int> pressed_;   // pointer id -> button it went down on
  std::vector<int> swallowed_;   // pointers that went down while an alert was up, still held
  bool backSwallowed_ = false;
  int64_t blockFrame_ = -1;
};

}  // namespace engine
