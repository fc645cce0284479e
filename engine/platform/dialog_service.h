// Alert dialogs with one or two buttons, and toasts: the messages the app
// shows outside its own popups. A dialog is modal: while one is up it takes
// the pointer presses and the back key, and the app's touch reading and the
// UI event system ask Dialogs::BlocksInput() before they act on input.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class IDialogService {
 public:
  /// Called once with the index of the pressed button (0 = the first label).
  using ButtonHandler = std::function<void(int buttonIndex)>;

  /// How long a toast stays, in unscaled seconds.
  static constexpr double kShortToastSeconds = 2.0;
  static constexpr double kLongToastSeconds = 3.5;

  virtual ~IDialogService() = default;

  /// Shows an alert. `buttons` holds one or two labels: the first is the positive
  /// button, the second the negative one (the back key presses it). A dialog shown
  /// while another is up goes on top; the one below comes back when it closes.
  virtual void ShowAlert(std::string title, std::string message, std::vector<std::string> buttons,
                         ButtonHandler onButton) = 0;
  /// Shows a short (2 s) or long (3.5 s) toast; toasts queue one after the other
  /// and never take input.
  virtual void ShowToast(std::string text, bool longDuration) = 0;
  /// Whether an alert is up.
  virtual bool IsShowing() const = 0;
  /// Whether the scene must ignore this frame's pointer and back-key input: an
  /// alert is up, or one closed this frame, or a press it took is still held.
  virtual bool BlocksInput() const = 0;
  /// Language of the texts' glyph forms ("ko", "ja", "zh-TW" ...); empty follows
  /// Application::systemLanguageCode().
  virtual void SetLanguage(std::string code) = 0;
};

/// What the input layer and the UI ask, whatever implementation is installed.
class Dialogs {
 public:
  /// True while a modal dialog takes the input (see IDialogService::BlocksInput).
  static bool BlocksInput();
  /// True while an alert is up.
  static bool IsShowing();
};

/// The log line of a shown alert: "dialog: <title> | <message> | <button> / <button>"
/// (line breaks of the message written as "\n" so the line stays one line).
std::string AlertLogLine(const std::string& title, const std::string& message,
                         const std::vector<std::string>& buttons);
/// The log line of a shown toast: "toast: <text>".
std::string ToastLogLine(const std::string& text);

}  // namespace engine
