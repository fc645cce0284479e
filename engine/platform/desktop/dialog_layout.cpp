/*
 * Works out where a dialog's panel, title, message and buttons go, without drawing anything.
 * LayoutDialog scales the reference sizes to the window, measures the texts at the widest panel
 * allowed, narrows the panel to what they need, and then settles the heights from top to bottom.
 * Widths have to come first, because button labels wrap within the final button width and so
 * decide the button height. The message is the part that gives way when the window is too low.
 */
#include "engine/platform/desktop/dialog_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/desktop/overlay_painter.h"

namespace engine {
namespace {
// Reference sizes (1560 x 720 screen), in pixels.
constexpr float kMargin = 40;
constexpr float kMaxPanelWidth = 960;
constexpr float kMinPanelWidth = 560;
constexpr float kPadX = 56;
constexpr float kPadTop = 44;
constexpr float kPadBottom = 36;
constexpr float kTitleGap = 20;
constexpr float kButtonsGap = 40;
constexpr float kButtonGap = 24;
constexpr float kButtonPadX = 40;
constexpr float kButtonPadY = 14;
constexpr float kMinButtonWidth = 280;
constexpr float kPanelRadius = 28;
constexpr float kButtonRadius = 20;
constexpr int kTitlePx = 42;
constexpr int kMessagePx = 34;
constexpr int kButtonPx = 36;

// Keeps text at 10 pixels or more in small windows: 34 at scale 0.2 rounds to 7 and becomes 10.
int Px(int reference, float scale) { return std::max(10, static_cast<int>(std::lround(reference * scale))); }
}  // namespace

DialogLayout LayoutDialog(TextRasterizer& text, int width, int height, const std::string& title,
                          const std::string& message, const std::vector<std::string>& buttons,
                          const std::string& language) {
  DialogLayout L;
  const float s = L.scale = OverlayScale(width, height);
  const float margin = kMargin * s, padX = kPadX * s;
  const float maxPanel = std::max(1.0f, std::min(kMaxPanelWidth * s, width - 2 * margin));
  // Capped by the maximum because std::clamp below needs a low bound that is not above the high
  // one, which a narrow window would otherwise break.
  const float minPanel = std::min(kMinPanelWidth * s, maxPanel);
  const int wrap = std::max(1, static_cast<int>(maxPanel - 2 * padX));

  L.titleStyle = {Px(kTitlePx, s), true, Color(0.12f, 0.12f, 0.14f, 1), wrap, TextAlign::Center, language};
  L.messageStyle = {Px(kMessagePx, s), false, Color(0.28f, 0.28f, 0.32f, 1), wrap, TextAlign::Center, language};
  L.buttonStyle = {Px(kButtonPx, s), true, Color::white(), 0, TextAlign::Center, language};

  TextSize titleSize = title.empty() ? TextSize{} : text.Measure(title, L.titleStyle);
  TextSize messageSize = message.empty() ? TextSize{} : text.Measure(message, L.messageStyle);

  std::vector<int> shown;
  float widestLabel = 0;
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i].empty()) continue;
    shown.push_back(static_cast<int>(i));
    widestLabel = std::max(widestLabel, static_cast<float>(text.Measure(buttons[i], L.buttonStyle).width));
  }
  const float buttonGap = kButtonGap * s;
  const float buttonWidthNeeded = std::max(kMinButtonWidth * s, widestLabel + 2 * kButtonPadX * s);
  const float buttonsWidth =
      shown.empty() ? 0 : buttonWidthNeeded * shown.size() + buttonGap * (shown.size() - 1);

  float inner = std::max({static_cast<float>(titleSize.width), static_cast<float>(messageSize.width), buttonsWidth});
  // At scale 1, two short labels need 280 * 2 + 24 = 584 pixels. If the texts are narrower, 56 of
  // padding on both sides makes the panel 696 wide, and each button gets its 280 back.
  float panelWidth = std::clamp(inner + 2 * padX, minPanel, maxPanel);
  float innerWidth = panelWidth - 2 * padX;

  // Buttons: a label wider than its button wraps, and the button grows to hold it.
  const float buttonWidth =
      shown.size() > 1 ? (innerWidth - buttonGap * (shown.size() - 1)) / shown.size()
                       : std::min(innerWidth, buttonWidthNeeded);
  // A label whose button got the full width it needs is not wrapped: 300 pixels ask for a 380 wide
  // button, whose wrap width is 352.
  L.buttonStyle.wrapWidth = std::max(1, static_cast<int>(buttonWidth - 2 * kButtonPadY * s));
  float buttonHeight = kDialogButtonHeight * s;
  for (int i : shown)
    buttonHeight = std::max(buttonHeight, text.Measure(buttons[i], L.buttonStyle).height + 2 * kButtonPadY * s);

  float titleHeight = static_cast<float>(titleSize.height);
  float messageHeight = static_cast<float>(messageSize.height);
  float gapTitle = (titleHeight > 0 && messageHeight > 0) ? kTitleGap * s : 0;
  float gapButtons = shown.empty() ? 0 : kButtonsGap * s;
  float fixed = kPadTop * s + titleHeight + gapTitle + gapButtons + (shown.empty() ? 0 : buttonHeight) +
                kPadBottom * s;
  float maxPanelHeight = std::max(1.0f, height - 2 * margin);
  // Title, gaps and buttons keep their height and the message takes what is left. At scale 1 the
  // panel may be 720 - 80 = 640 high, so a fixed part of 278 leaves the message at most 362.
  messageHeight = std::max(0.0f, std::min(messageHeight, maxPanelHeight - fixed));
  float panelHeight = fixed + messageHeight;

  L.panel = {std::round((width - panelWidth) / 2), std::round((height - panelHeight) / 2), std::round(panelWidth),
             std::round(panelHeight)};
  L.cornerRadius = kPanelRadius * s;
  L.buttonRadius = kButtonRadius * s;
  float x = L.panel.x + padX;
  float y = L.panel.y + kPadTop * s;
  L.title = {x, y, innerWidth, titleHeight};
  y += titleHeight + gapTitle;
  L.message = {x, y, innerWidth, messageHeight};
  y += messageHeight + gapButtons;

  // Sized by the caller's list, not by the shown labels, so indexes still match when an empty
  // label is skipped.
  L.buttons.assign(buttons.size(), Rect{});
  // Phones put the negative button left of the positive one.
  std::vector<int> order(shown.rbegin(), shown.rend());
  float total = buttonWidth * order.size() + buttonGap * (order.size() ? order.size() - 1 : 0);
  // With two buttons, button 1 is placed first: in a 1560 wide window a 696 wide panel starts at
  // 432, so button 1 sits at 488 and button 0 at 792.
  float bx = L.panel.x + (L.panel.width - total) / 2;
  for (int i : order) {
    L.buttons[static_cast<size_t>(i)] = {std::round(bx), std::round(y), std::round(buttonWidth), std::round(buttonHeight)};
    bx += buttonWidth + buttonGap;
  }
  return L;
}

}  // namespace engine
