// The base of every UI component: access to the object's RectTransform and a
// kind mask that lets the UI system sort components without a cast per kind.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class ILayoutElement;

/// Sets rects during layout: groups set their children's, fitters their own.
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

class UIBehaviour : public Component {
 public:
  enum Kind : uint32_t {
    kGraphic = 1u << 0,
    kMask = 1u << 1,          // Mask or RectMask2D: clips the children
    kCanvasGroup = 1u << 2,
    kCanvas = 1u << 3,
    kSelectable = 1u << 4,
    kLayoutGroup = 1u << 5,   // places its children
    kLayoutSelf = 1u << 6,    // sizes its own rect (ContentSizeFitter)
    kLayoutElement = 1u << 7, // reports min / preferred / flexible sizes
    kCanvasScaler = 1u << 8,
    kLayoutOverride = 1u << 9,  // a LayoutElement: sizes set by hand, may ignore layout
  };

  /// The object's RectTransform; nullptr (logged once) on an object made with a plain Transform.
  RectTransform* rectTransform() const;
  /// Active in the hierarchy and enabled.
  bool IsActive() const { return isActiveAndEnabled(); }
  uint32_t uiKind() const { return kind_; }
  /// The layout sizes this component reports, or nullptr.
  virtual ILayoutElement* layoutElement() { return nullptr; }
  /// The layout controller this component is, or nullptr.
  virtual ILayoutController* layoutController() { return nullptr; }

 protected:
  explicit UIBehaviour(uint32_t kind) : kind_(kind) {}

 private:
  uint32_t kind_;
  mutable RectTransform* rect_ = nullptr;
  mutable bool rectLooked_ = false;
};

/// The UI component of a kind on an object, as a UIBehaviour, or nullptr.
UIBehaviour* FindUIBehaviour(const GameObject& object, uint32_t kind);

}  // namespace engine::ui
