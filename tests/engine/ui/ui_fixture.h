// A headless engine with the UI installed, an event system, and helpers that
// build canvases and rects in code. Canvases made here have no scaler, so one
// canvas unit is one screen pixel with the origin at the bottom-left.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/input/script_player.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/support/engine_harness.h"

namespace engine::ui::testing {

class UITest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    Screen::Reset();
    RegisterUIComponents();
    ui = UI::Install(engine());
    eventSystem = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  }
  void TearDown() override {
    ScriptPlayer::ClearLocators();
    Screen::Reset();
  }

  static RectTransform* RectOf(GameObject* o) { return static_cast<RectTransform*>(o->transform()); }

  Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject* o = GameObject::CreateWith<RectTransform>(name);
    auto* c = o->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
  }

  /// A rect anchored at its parent's lower-left corner: x, y, w, h in parent units.
  RectTransform* MakeRect(const std::string& name, Transform* parent, float x, float y, float w, float h) {
    GameObject* o = GameObject::CreateWith<RectTransform>(name, parent);
    RectTransform* rt = RectOf(o);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({w, h});
    rt->SetAnchoredPosition({x, y});
    return rt;
  }

  Image* MakeImage(const std::string& name, Transform* parent, float x, float y, float w, float h) {
    return MakeRect(name, parent, x, y, w, h)->gameObject()->AddComponent<Image>();
  }

  /// Window pixels (origin top-left) of a screen point (origin bottom-left).
  static Vector2 Window(float x, float y) { return {x, static_cast<float>(Screen::height()) - y}; }
  void TapAt(float x, float y) {
    Vector2 w = Window(x, y);
    harness.Tap(w.x, w.y);
  }
  void PressAt(float x, float y) {
    Vector2 w = Window(x, y);
    harness.Press(w.x, w.y);
  }
  void MoveToAt(float x, float y) {
    Vector2 w = Window(x, y);
    harness.MoveTo(w.x, w.y);
  }
  void Release() { harness.Release(); }
  /// Finger 0 from one screen point to another in `steps` frames, then lifted.
  void DragAt(float x0, float y0, float x1, float y1, int steps) {
    PressAt(x0, y0);
    for (int i = 1; i <= steps; ++i) {
      float t = static_cast<float>(i) / steps;
      MoveToAt(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
    }
    Release();
  }

  UISystem* ui = nullptr;
  EventSystem* eventSystem = nullptr;
};

}  // namespace engine::ui::testing
