/*
 * Finds the RectTransform behind a UI component and looks up components by kind bits.
 */
#include "engine/ui/ui_behaviour.h"

#include "engine/core/log.h"

namespace engine::ui {

RectTransform* UIBehaviour::rectTransform() const {
  // The flag is separate from the pointer so that a failed lookup is remembered too, and the
  // warning is not repeated on each call.
  if (!rectLooked_) {
    rectLooked_ = true;
    rect_ = dynamic_cast<RectTransform*>(transform());
    if (!rect_)
      Log::Warning(std::string("UI: ") + TypeName() + " on '" + gameObject()->HierarchyPath() +
                   "' needs a RectTransform (make the object with GameObject::CreateWith<RectTransform> or give it a \"rect\")");
  }
  return rect_;
}

UIBehaviour* FindUIBehaviour(const GameObject& object, uint32_t kind) {
  for (const auto& c : object.components()) {
    auto* b = dynamic_cast<UIBehaviour*>(c.get());
    // One shared bit is enough when `kind` combines several; the first match in component order
    // wins, and disabled ones are passed over.
    if (b && (b->uiKind() & kind) && b->isActiveAndEnabled()) return b;
  }
  return nullptr;
}

}  // namespace engine::ui
