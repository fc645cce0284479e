/*
 * Turns an event's dialog JSON into a native alert or a picture popup. An alert goes straight to
 * the native controller. A picture is first downloaded by a routine running on the application
 * services object, which then calls BuildImagePopup to create the canvas and its touch areas. Both
 * ways end in Press, which lets the first press through, takes the canvas down and tells the
 * listeners. The object must be owned by a shared_ptr, because the callbacks take shared ownership
 * and the download a weak reference.
 */
#include "app/util/eventpopup/qb_event_popup_draw.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "app/util/qb_application.h"
#include "app/util/qb_native_popup_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/screen.h"
#include "engine/net/web_request.h"
#include "engine/render/image.h"
#include "engine/render/scene/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Quorbel::Util::EventPopup {
namespace {

// With emptyIsMissing an empty text counts as absent. DrawAlert uses this for "close_btn", so an
// empty label and a missing one reach the native popup alike.
std::optional<std::string> Text(const nlohmann::json& dialog, const char* key, bool emptyIsMissing = false) {
  if (!dialog.contains(key) || !dialog[key].is_string()) return std::nullopt;
  std::string text = dialog[key].get<std::string>();
  if (emptyIsMissing && text.empty()) return std::nullopt;
  return text;
}

// [x, y, width, height] in picture pixels; nullopt unless four numbers.
std::optional<std::array<float, 4>> RectOf(const nlohmann::json& dialog, const char* key) {
  if (!dialog.contains(key) || !dialog[key].is_array() || dialog[key].size() != 4) return std::nullopt;
  std::array<float, 4> r{};
  for (size_t i = 0; i < 4; ++i) {
    if (!dialog[key][i].is_number()) return std::nullopt;
    r[i] = dialog[key][i].get<float>();
  }
  return r;
}

engine::ui::RectTransform* MakeRect(const std::string& name, engine::Transform* parent) {
  engine::GameObject* o = engine::GameObject::CreateWith<engine::ui::RectTransform>(name, parent);
  return o->GetComponent<engine::ui::RectTransform>();
}

// The weak pointer keeps a running download from holding the dialog alive. The url is taken by
// value because the routine goes on after DrawImage has returned, when a reference to its local
// string would dangle.
engine::Routine CorDownload(std::weak_ptr<QBEventPopupDraw> weak, std::string url) {
  auto request = engine::WebRequest::GetTexture(url);
  request->SetTimeout(30.0);
  request->Send();
  auto finished = [request] { return request->isDone(); };
  co_await engine::Until(finished);
  // Locked only after the wait, since the last owner may have let go meanwhile; the picture is
  // then dropped. From here on self keeps the object alive until the popup is built.
  auto self = weak.lock();
  if (!self) co_return;
  if (request->result() != engine::WebRequest::Result::Success) {
    engine::Log::Error(request->error().empty() ? "event popup picture: HTTP " + std::to_string(request->responseCode())
                                                : request->error());
    co_return;
  }
  engine::Image image;
  std::string error;
  // The bytes are decoded as PNG; a picture in another format ends here with a logged error and no
  // popup.
  if (!engine::DecodePngMemory(request->data().data(), request->data().size(), image, &error)) {
    engine::Log::Error("event popup picture " + url + ": " + error);
    co_return;
  }
  self->BuildImagePopup(std::make_shared<engine::Sprite>(std::move(image)));
}

}  // namespace

QBEventPopupDraw::QBEventPopupDraw(std::shared_ptr<const nlohmann::json> dialogType)
    : joEventPopupDialogType(std::move(dialogType)) {}

// A missing dialog or an unknown type shows nothing and calls no listener, so a caller must not
// wait for an answer in that case.
void QBEventPopupDraw::DrawPopup() {
  if (!joEventPopupDialogType || !joEventPopupDialogType->is_object()) return;
  const std::string type = Text(*joEventPopupDialogType, "type").value_or("");
  if (type == "alert") DrawAlert();
  else if (type == "image") DrawImage();
}

void QBEventPopupDraw::DrawAlert() {
  const nlohmann::json& d = *joEventPopupDialogType;
  // Both callbacks share ownership, so the dialog lives as long as the native popup holds them.
  auto self = shared_from_this();
  QBNativePopupController::ShowPopupCustom(
      Text(d, "title"), Text(d, "message"), Text(d, "ok_btn"), Text(d, "close_btn", true),
      [self] { self->OnOKBtn(); }, [self] { self->OnCloseBtn(); });
}

void QBEventPopupDraw::DrawImage() {
  const nlohmann::json& d = *joEventPopupDialogType;
  std::string url;
  if (d.contains("image") && d["image"].is_object() && d["image"].contains("url") && d["image"]["url"].is_string())
    url = d["image"]["url"].get<std::string>();
  // This and the later download failures are logged but not reported through onClickPopup.
  if (url.empty()) {
    engine::Log::Error("event popup: the image dialog has no picture address");
    return;
  }
  QBApplication* host = QBApplication::Instance();
  if (!host) {
    engine::Log::Error("event popup: no application services object to download the picture on");
    return;
  }
  host->StartRoutine(CorDownload(weak_from_this(), url));
}

// Needs a non-null sprite and a dialog that is a JSON object, as DrawImage has already made sure
// of.
void QBEventPopupDraw::BuildImagePopup(std::shared_ptr<engine::Sprite> sprite) {
  const nlohmann::json& d = *joEventPopupDialogType;
  engine::GameObject* canvasObj = engine::GameObject::CreateWith<engine::ui::RectTransform>("PopupCanvas");
  auto* canvas = canvasObj->AddComponent<engine::ui::Canvas>();
  canvas->renderMode = engine::ui::RenderMode::ScreenSpaceOverlay;
  canvas->sortingOrder = kSortingOrder;
  auto* scaler = canvasObj->AddComponent<engine::ui::CanvasScaler>();
  scaler->uiScaleMode = engine::ui::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {kReferenceWidth, kReferenceHeight};
  // A square screen counts as tall here, since equal sides give 0.
  scaler->screenMatchMode = engine::ui::ScreenMatchMode::MatchWidthOrHeight;
  // Match the height on a wide screen, the width on a tall one.
  scaler->matchWidthOrHeight = engine::Screen::width() > engine::Screen::height() ? 1.0f : 0.0f;
  // Everything built below hangs under this canvas, so Press has a single object to hide and
  // destroy.
  eventPopupObj = canvasObj;

  engine::GameObject* events = engine::GameObject::Create("EventSystem", canvasObj->transform());
  events->AddComponent<engine::ui::EventSystem>();

  // Anchors at opposite corners with no extra size stretch this 40% black layer over the whole
  // canvas.
  engine::ui::RectTransform* fade = MakeRect("fade", canvasObj->transform());
  fade->SetAnchorMin({0, 0});
  fade->SetAnchorMax({1, 1});
  fade->SetSizeDelta({0, 0});
  fade->gameObject()->AddComponent<engine::ui::Image>()->color = engine::Color{0, 0, 0, 0.4f};

  engine::ui::RectTransform* popup = MakeRect("popup", canvasObj->transform());
  popup->SetAnchorMin({0.5f, 0.5f});
  popup->SetAnchorMax({0.5f, 0.5f});
  popup->SetPivot({0.5f, 0.5f});
  popup->SetAnchoredPosition({0, 0});
  // One canvas unit per picture pixel, so the button rectangles, given in picture pixels, fit
  // without conversion.
  popup->SetSizeDelta({static_cast<float>(sprite->width()), static_cast<float>(sprite->height())});
  popup->gameObject()->AddComponent<engine::ui::Image>()->sprite = sprite;

  auto self = shared_from_this();
  // Anchor and pivot are both the top left corner, matching the way the rectangles are measured.
  auto hotSpot = [&](const char* name, const char* key, bool isOK) {
    engine::ui::RectTransform* area = MakeRect(name, popup);
    area->SetAnchorMin({0, 1});
    area->SetAnchorMax({0, 1});
    area->SetPivot({0, 1});
    if (auto r = RectOf(d, key)) {
      area->SetSizeDelta({(*r)[2], (*r)[3]});
      // The record's y grows downwards and the layout's upwards, hence the minus. For [100, 600,
      // 200, 80] the area is 200 by 80 and its corner lies 100 right of and 600 below the
      // picture's top left corner, at (100, -600).
      area->SetAnchoredPosition({(*r)[0], -(*r)[1]});
    } else {
      engine::Log::Warning(std::string("event popup: no usable \"") + key + "\"; its area is empty");
      area->SetSizeDelta({0, 0});
    }
    // Invisible, yet it takes touches.
    area->gameObject()->AddComponent<engine::ui::Image>()->color = engine::Color{0, 0, 0, 0};
    auto* button = area->gameObject()->AddComponent<engine::ui::Button>();
    button->transition = engine::ui::Selectable::Transition::None;
    // The listener owns a share of this object, so it stays alive while the button holds the
    // listener, even if the caller has let go.
    button->onClick.AddListener([self, isOK] { isOK ? self->OnOKBtn() : self->OnCloseBtn(); });
  };
  hotSpot("ok", "ok_rect", true);
  hotSpot("close", "close_rect", false);
  engine::Log::Info("event popup shown: " + std::to_string(sprite->width()) + "x" + std::to_string(sprite->height()));
}

void QBEventPopupDraw::OnOKBtn() { Press(true); }
void QBEventPopupDraw::OnCloseBtn() { Press(false); }

void QBEventPopupDraw::Press(bool isOK) {
  // Two fingers on both areas in one frame count once.
  if (pressed_) return;
  // Set before the listeners run, so a listener that calls OnOKBtn or OnCloseBtn again does
  // nothing.
  pressed_ = true;
  // Null for an alert, which has no canvas of its own.
  if (engine::GameObject* popup = eventPopupObj.get()) {
    // Hidden at once so that it takes no more touches; the object itself is destroyed half a
    // second later.
    popup->SetActive(false);
    engine::Destroy(popup, 0.5f);
  }
  auto keep = shared_from_this();  // a listener may drop the last other owner
  // Listeners run in the order they were added, and empty ones are skipped. A listener must not
  // add to or remove from onClickPopup, as that would invalidate this loop.
  for (const OnClickEventPopup& listener : onClickPopup)
    if (listener) listener(isOK);
}

}  // namespace Quorbel::Util::EventPopup
