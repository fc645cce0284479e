/*
 * Works out how far an overlay's edge buttons must move inwards and moves them before the derived
 * overlay's hooks run. Awake asks SoftNaviHeight for the bar height, combines it with the screen's
 * safe area into fSafeAreaOffset, and hands over to InitUI. The height comes from a replaceable
 * source function or, when that is empty, from the environment or the desktop service.
 */
#include "app/dev/ui_activity_base.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/util/qb_desktop_application.h"
#include "app/util/scene_singleton.h"
#include "engine/platform/platform.h"
#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/render/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Quorbel::Dev {

namespace {

std::function<int()>& Source() {
  static std::function<int()> source;
  return source;
}

// The desktop's application service reports the navigation bar (it has none).
// It is asked only when it exists: an overlay must not bring the app's
// services up. A developer can pretend a bar through the environment; the
// offset it asks for comes from half the bar's height.
int DesktopSoftNaviHeight() {
  // A valid setting wins over the service; an empty or unusable one falls through to it.
  const std::string setting = engine::Platform::Environment("TIDELET_SAFE_AREA_OFFSET");
  if (!setting.empty()) {
    const char* text = setting.c_str();
    char* end = nullptr;
    const long offset = std::strtol(text, &end, 10);
    // The whole text must be a number: "24" returns 48, which SafeAreaOffset halves back to 24,
    // while "24px" is refused with a single warning. The limit of 10000 keeps the doubled value
    // well within an int.
    if (*end == '\0' && offset >= 0 && offset <= 10000) return static_cast<int>(offset * 2);
    static bool warned = false;
    if (!warned) engine::Log::Warning(std::string("TIDELET_SAFE_AREA_OFFSET is not a pixel count: ") + text);
    warned = true;
  }
  static const std::string serviceObject = Util::SingletonObjectName(typeid(Util::QBDesktopApplication));
  if (engine::GameObject* object = engine::GameObject::Find(serviceObject))
    if (auto* service = object->GetComponent<Util::QBDesktopApplication>()) return service->GetNaviHeight();
  return 0;
}

// Adds to the current position instead of setting one, so a second call would move the same
// objects again. Tagged objects without a RectTransform are passed over.
void ShiftTagged(const char* tag, float dx) {
  for (engine::GameObject* object : engine::GameObject::FindGameObjectsWithTag(tag)) {
    if (auto* rect = dynamic_cast<engine::ui::RectTransform*>(object->transform())) {
      engine::Vector2 p = rect->anchoredPosition();
      p.x += dx;
      rect->SetAnchoredPosition(p);
    }
  }
}

}  // namespace

const bool UIActivityBase::registered = engine::ClassState::Register([] { Source() = nullptr; });

int UIActivityBase::SoftNaviHeight() { return Source() ? Source()() : DesktopSoftNaviHeight(); }

void UIActivityBase::SetSoftNaviHeightSource(std::function<int()> source) { Source() = std::move(source); }

float UIActivityBase::SafeAreaOffset(float screenWidth, float safeAreaWidth, int softNaviHeight) {
  // The half is cut to whole pixels, so a bar of 95 gives 47. With a screen 2400 wide, a safe area
  // of 2200 and a bar of 126, the candidates are 50 and 63, and 63 is returned.
  const int h = static_cast<int>(softNaviHeight * 0.5f);
  const float x = (screenWidth - safeAreaWidth) * 0.25f;
  return std::max(x, static_cast<float>(h));
}

void UIActivityBase::Awake() {
  const int softNaviHeight = SoftNaviHeight();
  engine::Log::Info("UIInit nSoftNaviHeight : " + std::to_string(static_cast<int>(softNaviHeight * 0.5f)));
  fSafeAreaOffset = SafeAreaOffset(static_cast<float>(engine::Screen::width()), engine::Screen::safeArea().width,
                                   softNaviHeight);
  InitUI();
}

void UIActivityBase::InitUI() {
  if (auto* canvas = GetComponent<engine::ui::Canvas>()) {
    if (engine::GameObject* uiCamera = engine::GameObject::Find("UICamera"))
      canvas->worldCamera = uiCamera->GetComponent<engine::Camera>();
  }
  // The shift comes before the hooks, so InitUIObj and BindBtnCallback see the buttons in their
  // final place.
  ShiftTagged("UICutoutLU", fSafeAreaOffset);
  ShiftTagged("UICutoutRD", -fSafeAreaOffset);
  InitUIObj();
  BindBtnCallback();
}

}  // namespace Quorbel::Dev
