// The stack of open in-app popups (oldest first, the last one on top) and the
// way to their templates. All operations are class-wide; the stack outlives
// scenes. A popup that a scene change destroyed without taking it off the
// stack is dropped the next time the stack is looked at, so the back key
// never "closes" a popup that is no longer there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/util/scene_singleton.h"
#include "engine/core/object.h"

namespace engine {
class Template;
}

namespace Quorbel::Util {

class QBBasePopup;

class QBPopupManager : public SceneSingleton<QBPopupManager> {
 public:
  const char* TypeName() const override { return "QBPopupManager"; }

  /// Puts a popup on top of the stack.
  static void AddPopup(QBBasePopup* popup);
  /// Takes the topmost popup off the stack and closes it (ClosePopup); false,
  /// changing nothing, when no popup is open.
  static bool RemovePopup();
  /// The template "_common/_ui/popup/prefabs/" + popupType (a PopupType name),
  /// in the device's language when there is a localised one; nullptr (logged)
  /// when there is none. The caller instantiates it.
  static std::shared_ptr<engine::Template> LoadPopup(const std::string& popupType);

  /// The open popups, oldest first, as they are now (popups gone with their
  /// scene are left out).
  static std::vector<QBBasePopup*> Popups();

 private:
  static void DropGone();
  inline static std::vector<engine::Ref<QBBasePopup>> lstPopups;
};

/// Registers the popup components ("QBBasePopup", "PolicyPopup" and the
/// viewing scene's "PolicyPreview") with the component registry, so that
/// templates and scene files can name them.
void RegisterPopupComponents();

}  // namespace Quorbel::Util
