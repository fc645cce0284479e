/*
 * Keeps a stack of modal alerts and a queue of toasts, and feeds both from two per-frame calls.
 * The frame step first claims pointers and the back key for an open alert, then lets the top alert
 * react, and last moves the toast queue on; the draw step paints the top alert and then the front
 * toast over it. Layouts are cached per alert and rebuilt when the screen size or language
 * changes, so input and drawing work from the same rectangles. Closing an alert removes it before
 * its handler is called.
 */
#include "engine/platform/desktop/desktop_dialogs.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/scene/render_system.h"

namespace engine {
namespace {
// Stands in for a finger id, so that the mouse can share the pressed and swallowed lists with
// touches.
constexpr int kMouse = -1;
constexpr size_t kMaxQueuedToasts = 16;
constexpr double kToastFadeIn = 0.2;
constexpr double kToastFadeOut = 0.4;

const Color kDim{0, 0, 0, 0.5f};
const Color kPanel{1, 1, 1, 1};
const Color kPositive{0.13f, 0.45f, 0.95f, 1};
const Color kNegative{0.88f, 0.89f, 0.91f, 1};
const Color kNegativeText{0.16f, 0.18f, 0.22f, 1};
const Color kToast{0.16f, 0.16f, 0.18f, 0.92f};

Color Darker(Color c) { return {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a}; }
Color Faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// Input counts y upwards from the bottom, the layout downwards from the top: on a screen 720 high,
// y 100 becomes 620.
Vector2 ToWindow(Vector2 screen) { return {screen.x, static_cast<float>(Screen::height()) - screen.y}; }

bool Contains(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }
}  // namespace

DesktopDialogs::DesktopDialogs() = default;
DesktopDialogs::~DesktopDialogs() = default;

void DesktopDialogs::ShowAlert(std::string title, std::string message, std::vector<std::string> buttons,
                               ButtonHandler onButton) {
  if (buttons.size() > 2) {
    Log::Warning("dialog: " + std::to_string(buttons.size()) + " buttons asked for; the first two are shown");
    buttons.resize(2);
  }
  // A dialog nobody can close would hold the app for good.
  if (buttons.empty()) buttons.push_back("OK");
  if (std::all_of(buttons.begin(), buttons.end(), [](const std::string& b) { return b.empty(); })) buttons[0] = "OK";

  auto alert = std::make_unique<Alert>();
  alert->title = std::move(title);
  alert->message = std::move(message);
  alert->labels = std::move(buttons);
  alert->handler = std::move(onButton);
  Log::Info(AlertLogLine(alert->title, alert->message, alert->labels));
  alerts_.push_back(std::move(alert));
  // The stored button numbers belong to the alert that was on top until now; kept, they could
  // press a button of the new one when the pointer lifts.
  pressed_.clear();
  EnsureLayout(*alerts_.back());
  LogButtons(*alerts_.back());
}

void DesktopDialogs::ShowToast(std::string text, bool longDuration) {
  Log::Info(ToastLogLine(text));
  // The front toast is the one on screen, so the limit allows that one plus 16 waiting. With 17
  // held, index 1 is the oldest waiting toast and makes room for the new one.
  if (toasts_.size() > kMaxQueuedToasts) {
    Log::Debug("toast: too many waiting; the oldest waiting one is dropped");
    toasts_.erase(toasts_.begin() + 1);
  }
  Toast toast;
  toast.text = std::move(text);
  toast.seconds = longDuration ? kLongToastSeconds : kShortToastSeconds;
  // Only a toast that finds the queue empty starts at once; the others get their start time when
  // the one before them ends.
  if (toasts_.empty()) toast.start = Time::unscaledTimeAsDouble();
  toasts_.push_back(std::move(toast));
}

// The frame comparison keeps input blocked for the rest of a frame in which the last alert has
// just closed or a claimed press has just lifted.
bool DesktopDialogs::BlocksInput() const { return !alerts_.empty() || blockFrame_ == Time::frameCount(); }

void DesktopDialogs::SetLanguage(std::string code) { language_ = std::move(code); }

TextRasterizer& DesktopDialogs::Text() {
  if (RenderSystem* render = RenderSystem::Current()) return render->text();
  // Created on first need and then kept, so it exists only if text was wanted while no render
  // system was current.
  if (!ownText_) ownText_ = std::make_unique<TextRasterizer>();
  return *ownText_;
}

bool DesktopDialogs::EnsureLayout(Alert& alert) {
  int w = Screen::width(), h = Screen::height();
  std::string language = OverlayLanguage(language_);
  if (alert.layoutWidth == w && alert.layoutHeight == h && alert.layoutLanguage == language) return false;
  alert.layout = LayoutDialog(Text(), w, h, alert.title, alert.message, alert.labels, language);
  alert.layoutWidth = w;
  alert.layoutHeight = h;
  alert.layoutLanguage = language;
  // Drawing indexes this list by label, so it must be as long as the labels.
  alert.buttonTexts.resize(alert.labels.size());
  return true;
}

void DesktopDialogs::LogButtons(Alert& alert) {
  for (size_t i = 0; i < alert.labels.size(); ++i) {
    const Rect& r = alert.layout.buttons[i];
    // A button without width cannot be hit or drawn either, so no position is logged for it.
    if (r.width <= 0) continue;
    Vector2 c = r.center();
    Log::Info(Format("dialog button {0} at {1},{2}: {3}", {std::to_string(i), std::to_string(std::lround(c.x)),
                                                           std::to_string(std::lround(c.y)), alert.labels[i]}));
  }
}

std::optional<DialogLayout> DesktopDialogs::CurrentLayout() {
  if (alerts_.empty()) return std::nullopt;
  if (EnsureLayout(*alerts_.back())) LogButtons(*alerts_.back());
  return alerts_.back()->layout;
}

int DesktopDialogs::HitButton(const Alert& alert, Vector2 window) const {
  for (size_t i = 0; i < alert.layout.buttons.size(); ++i) {
    const Rect& r = alert.layout.buttons[i];
    if (r.width > 0 && r.Contains(window)) return static_cast<int>(i);
  }
  return -1;
}

// Needs at least one open alert. Ownership moves to a local first, so the alert and its handler
// stay alive through the call although the stack no longer holds them.
void DesktopDialogs::Press(int button) {
  pressed_.clear();
  std::unique_ptr<Alert> alert = std::move(alerts_.back());
  alerts_.pop_back();
  blockFrame_ = Time::frameCount();
  std::string label = button >= 0 && static_cast<size_t>(button) < alert->labels.size() ? alert->labels[button] : "";
  Log::Info("dialog: pressed " + std::to_string(button) + " (" + label + ")");
  // The alert is gone before its handler runs, so the handler may show the next one.
  if (alert->handler) alert->handler(button);
  // The top may now be an older alert or one the handler has just shown. Its layout is brought up
  // to date, as the screen may have changed while it was covered.
  if (!alerts_.empty()) {
    EnsureLayout(*alerts_.back());
    LogButtons(*alerts_.back());
  }
}

void DesktopDialogs::PlatformFrame() {
  // Sampled before the alert reacts, so the press that closes the last alert still counts as one
  // made on an alert.
  const bool modal = !alerts_.empty();

  // Presses that began on an alert stay the alert's until they lift, so the
  // scene never sees the rest of a gesture whose start it did not see.
  std::vector<int> lifting;
  for (const Touch& t : Input::touches()) {
    if (t.phase == TouchPhase::Began && modal && !Contains(swallowed_, t.fingerId)) swallowed_.push_back(t.fingerId);
    if ((t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) && Contains(swallowed_, t.fingerId))
      lifting.push_back(t.fingerId);
  }
  // Forgets fingers that are no longer reported at all, whose lift was never seen here; otherwise
  // input would stay blocked for good. The mouse is not in the touch list, so it is exempt and is
  // released by its button state below.
  std::erase_if(swallowed_, [](int id) {
    if (id == kMouse) return false;
    const auto& touches = Input::touches();
    return std::none_of(touches.begin(), touches.end(), [id](const Touch& t) { return t.fingerId == id; });
  });
  if (modal && Input::GetMouseButtonDown(0) && !Contains(swallowed_, kMouse)) swallowed_.push_back(kMouse);
  if (Contains(swallowed_, kMouse) && !Input::GetMouseButton(0)) lifting.push_back(kMouse);
  // The back key is claimed in the same way as a pointer: from its press under an alert until it
  // is released, even if the alert closes in between.
  if (modal && Input::GetBackKeyDown()) backSwallowed_ = true;
  bool backLifting = backSwallowed_ && !Input::GetBackKey();

  // Must run before the lifted pointers are removed below, so that the frame of the lift itself is
  // still blocked and the scene does not see a stray release.
  if (modal || !swallowed_.empty() || backSwallowed_) blockFrame_ = Time::frameCount();
  if (modal) HandleAlertInput();

  std::erase_if(swallowed_, [&](int id) { return Contains(lifting, id); });
  if (backLifting) backSwallowed_ = false;

  AgeToasts(Time::unscaledTimeAsDouble());
}

void DesktopDialogs::HandleAlertInput() {
  Alert& top = *alerts_.back();
  if (EnsureLayout(top)) LogButtons(top);
  if (Input::GetBackKeyDown()) {
    // Back stands for the second button when there are two, and for the only one otherwise.
    Press(top.labels.size() > 1 ? 1 : 0);
    return;
  }
  for (const Touch& t : Input::touches()) {
    Vector2 at = ToWindow(t.position);
    if (t.phase == TouchPhase::Began) {
      // A press is only remembered here; the button fires on lifting, and only over the same
      // button. Going down on button 0 and lifting over button 1 or the panel does nothing.
      if (int b = HitButton(top, at); b >= 0) pressed_[t.fingerId] = b;
    } else if (t.phase == TouchPhase::Ended) {
      auto it = pressed_.find(t.fingerId);
      if (it == pressed_.end()) continue;
      int b = it->second;
      pressed_.erase(it);
      if (HitButton(top, at) == b) {
        Press(b);
        // The alert behind top is destroyed by now, so the loop must not go on; stopping also
        // keeps the remaining touches from reaching the next alert in this frame.
        return;
      }
    } else if (t.phase == TouchPhase::Canceled) {
      pressed_.erase(t.fingerId);
    }
  }
  Vector3 m = Input::mousePosition();
  Vector2 mouse = ToWindow({m.x, m.y});
  if (Input::GetMouseButtonDown(0)) {
    if (int b = HitButton(top, mouse); b >= 0) pressed_[kMouse] = b;
  }
  // Checked after the down case, so a click that goes down and up within one frame still counts.
  if (Input::GetMouseButtonUp(0)) {
    auto it = pressed_.find(kMouse);
    if (it != pressed_.end()) {
      int b = it->second;
      pressed_.erase(it);
      if (HitButton(top, mouse) == b) Press(b);
    }
  }
}

// Several toasts can expire in one call after a long frame. A 2-second toast started at 10.0 ends
// at 12.0, and its follower starts at 12.0 even if this runs at 12.1, so delays do not add up. The
// tiny tolerance absorbs rounding when the time lands on the end.
void DesktopDialogs::AgeToasts(double now) {
  while (!toasts_.empty()) {
    Toast& front = toasts_.front();
    if (front.start < 0) front.start = now;
    double end = front.start + front.seconds;
    if (now + 1e-9 < end) break;
    toasts_.pop_front();
    // The next one follows at once, from the moment the last one ended.
    if (!toasts_.empty()) toasts_.front().start = end;
  }
}

std::optional<std::string> DesktopDialogs::VisibleToast() const {
  if (toasts_.empty() || toasts_.front().start < 0) return std::nullopt;
  const Toast& t = toasts_.front();
  double now = Time::unscaledTimeAsDouble();
  // Tests the times itself, because an expired toast stays in the queue until the next frame step
  // removes it.
  if (now + 1e-9 < t.start || now + 1e-9 >= t.start + t.seconds) return std::nullopt;
  return t.text;
}

void DesktopDialogs::PlatformDraw(RenderContext& context) {
  RenderDevice* device = context.device();
  if (!device) return;
  // The scene may have left a smaller viewport or clip behind, which would cut the overlay.
  device->ResetViewport();
  device->ResetClipRect();
  if (!alerts_.empty()) DrawAlert(context, *alerts_.back());
  if (!toasts_.empty() && toasts_.front().start >= 0) DrawToast(context, toasts_.front(), Time::unscaledTimeAsDouble());
}

void DesktopDialogs::DrawAlert(RenderContext& context, Alert& alert) {
  RenderDevice& device = *context.device();
  if (EnsureLayout(alert)) LogButtons(alert);
  const DialogLayout& L = alert.layout;
  TextRasterizer& text = Text();
  device.FillRect({0, 0, static_cast<float>(device.Width()), static_cast<float>(device.Height())}, kDim);
  FillRoundedRect(device, L.panel, L.cornerRadius, kPanel);

  if (!alert.title.empty()) {
    Vector2 size = alert.titleText.Prepare(text, alert.title, L.titleStyle);
    alert.titleText.Draw(context, {L.title.x + (L.title.width - size.x) / 2, L.title.y});
  }
  if (!alert.message.empty() && L.message.height > 0) {
    Vector2 size = alert.messageText.Prepare(text, alert.message, L.messageStyle);
    // Text taller than its area is cut there rather than running over the buttons; the reset
    // afterwards lets the buttons draw.
    device.SetClipRect(L.message);
    alert.messageText.Draw(context, {L.message.x + (L.message.width - size.x) / 2, L.message.y});
    device.ResetClipRect();
  }
  for (size_t i = 0; i < alert.labels.size(); ++i) {
    const Rect& r = L.buttons[i];
    if (r.width <= 0) continue;
    bool positive = i == 0;
    // The button stays dark while its pointer is down, even after sliding off it, because the
    // entry is erased only on lift or cancel.
    bool held = std::any_of(pressed_.begin(), pressed_.end(), [i](const auto& p) { return p.second == static_cast<int>(i); });
    Color fill = positive ? kPositive : kNegative;
    FillRoundedRect(device, r, L.buttonRadius, held ? Darker(fill) : fill);
    TextStyle style = L.buttonStyle;
    style.color = positive ? Color::white() : kNegativeText;
    Vector2 size = alert.buttonTexts[i].Prepare(text, alert.labels[i], style);
    alert.buttonTexts[i].Draw(context, {r.x + (r.width - size.x) / 2, r.y + (r.height - size.y) / 2});
  }
}

void DesktopDialogs::DrawToast(RenderContext& context, Toast& toast, double now) {
  if (toast.text.empty()) return;
  RenderDevice& device = *context.device();
  double t = now - toast.start, left = toast.start + toast.seconds - now;
  // The smaller of the two ramps wins, clamped to 1. At 0.1 seconds in, alpha is 0.1 / 0.2 = 0.5;
  // with 0.2 seconds left it is 0.2 / 0.4 = 0.5.
  float alpha = static_cast<float>(std::clamp(std::min(t / kToastFadeIn, left / kToastFadeOut), 0.0, 1.0));
  if (alpha <= 0) return;
  const float w = static_cast<float>(device.Width()), h = static_cast<float>(device.Height());
  const float s = OverlayScale(device.Width(), device.Height());
  TextStyle style{std::max(10, static_cast<int>(std::lround(30 * s))), false, Color::white(),
                  static_cast<int>(std::min(w * 0.7f, 1000 * s)), TextAlign::Center, OverlayLanguage(language_)};
  Vector2 size = toast.picture.Prepare(Text(), toast.text, style);
  const float padX = 32 * s, padY = 16 * s;
  // Centred, with its lower edge 96 scaled pixels above the bottom. At scale 1 in a 1280 by 720
  // window, a text of 400 by 40 gives a pill at 408,552 of 464 by 72, which ends at 624.
  Rect pill{std::round((w - size.x) / 2 - padX), std::round(h - 96 * s - size.y - 2 * padY), std::round(size.x + 2 * padX),
            std::round(size.y + 2 * padY)};
  FillRoundedRect(device, pill, std::min(pill.height / 2, 40 * s), Faded(kToast, alpha));
  toast.picture.Draw(context, {pill.x + padX, pill.y + padY}, alpha);
}

}  // namespace engine
