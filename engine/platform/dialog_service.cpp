#include "engine/platform/dialog_service.h"

namespace engine {
namespace {
// Log lines are one line each; a message's own breaks are shown, not obeyed.
std::string OneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') continue;
    else out += c;
  }
  return out;
}
}  // namespace

std::string AlertLogLine(const std::string& title, const std::string& message,
                         const std::vector<std::string>& buttons) {
  std::string line = "dialog: " + OneLine(title) + " | " + OneLine(message) + " | ";
  for (size_t i = 0; i < buttons.size(); ++i) line += (i ? " / " : "") + OneLine(buttons[i]);
  return line;
}

std::string ToastLogLine(const std::string& text) { return "toast: " + OneLine(text); }

}  // namespace engine
