// The base of every in-app popup (a panel instantiated from a template over
// the current scene). Coming up, a popup bans touch reading in the scene
// behind it and goes on top of QBPopupManager's stack; it leaves the stack
// through QBPopupManager::RemovePopup, from its own close button
// (SendSignalClosePopup, which also lifts the ban) or from the back key (the
// scene controller; the ban then lasts until the next scene load ends).
#pragma once

#include "engine/core/component.h"

namespace Quorbel::Util {

class QBBasePopup : public engine::Component {
 public:
  const char* TypeName() const override { return "QBBasePopup"; }

  /// Bans touches behind the popup and registers it. A derived popup with its
  /// own creation step calls this first.
  void Awake() override;

  /// Hooks for derived popups to load their resources and fill their texts;
  /// the base neither does anything nor calls them.
  virtual void SettingPopupRes() {}
  virtual void SettingPopupInfo() {}
  /// Hides the popup at once and destroys it 0.5 s later.
  virtual void ClosePopup();

  /// What a popup's own close button calls: lifts the touch ban, then closes
  /// the topmost popup (normally this one).
  void SendSignalClosePopup();

  /// Seconds between hiding a closed popup and destroying it.
  static constexpr float kDestroyDelay = 0.5f;
};

}  // namespace Quorbel::Util
