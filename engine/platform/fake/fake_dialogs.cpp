/*
 * Records alerts and toasts and lets a test press the buttons. Records stay in alerts_, while
 * open_ is a stack of the alerts still up; it holds indexes because alerts_ may reallocate as it
 * grows.
 */
#include "engine/platform/fake/fake_dialogs.h"

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

void FakeDialogs::ShowAlert(std::string title, std::string message, std::vector<std::string> buttons,
                            ButtonHandler onButton) {
  // Logged before the texts are moved into the record.
  Log::Info(AlertLogLine(title, message, buttons));
  alerts_.push_back({std::move(title), std::move(message), std::move(buttons), Time::unscaledTimeAsDouble(), -1});
  open_.push_back({alerts_.size() - 1, std::move(onButton)});
}

void FakeDialogs::ShowToast(std::string text, bool longDuration) {
  Log::Info(ToastLogLine(text));
  toasts_.push_back({std::move(text), longDuration, Time::unscaledTimeAsDouble()});
}

const AlertRecord* FakeDialogs::Top() const { return open_.empty() ? nullptr : &alerts_[open_.back().record]; }

bool FakeDialogs::Press(int button) {
  if (open_.empty()) return false;
  const AlertRecord& top = alerts_[open_.back().record];
  if (button < 0 || static_cast<size_t>(button) >= top.buttons.size()) return false;
  // Taken off the stack before the handler runs, so a handler that shows or presses another alert
  // finds this one closed.
  Open open = std::move(open_.back());
  open_.pop_back();
  alerts_[open.record].pressed = button;
  if (open.handler) open.handler(button);
  return true;
}

bool FakeDialogs::PressBack() {
  if (open_.empty()) return false;
  return Press(alerts_[open_.back().record].buttons.size() > 1 ? 1 : 0);
}

}  // namespace engine
