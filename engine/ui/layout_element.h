// Layout sizes: what an element asks of the layout group that places it. An
// element reports a minimum, a preferred and a flexible size per axis (-1:
// no opinion). Text, Image, the layout groups and LayoutElement report sizes;
// when several components of one object do, the highest layoutPriority wins
// and, among equals, the largest value.
#pragma once

#include "engine/ui/ui_behaviour.h"

namespace engine::ui {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  /// Called before the sizes are read, children before parents.
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float minWidth() const { return -1; }
  virtual float preferredWidth() const { return -1; }
  virtual float flexibleWidth() const { return -1; }
  virtual float minHeight() const { return -1; }
  virtual float preferredHeight() const { return -1; }
  virtual float flexibleHeight() const { return -1; }
  virtual int layoutPriority() const { return 0; }
};

/// Sizes set by hand, overriding what other components of the object report.
class LayoutElement : public UIBehaviour, public ILayoutElement {
 public:
  LayoutElement() : UIBehaviour(kLayoutElement | kLayoutOverride) {}
  const char* TypeName() const override { return "LayoutElement"; }
  /// "ignoreLayout", "minWidth", "minHeight", "preferredWidth", "preferredHeight",
  /// "flexibleWidth", "flexibleHeight", "layoutPriority".
  void Deserialize(FieldReader& in) override;
  ILayoutElement* layoutElement() override { return this; }

  /// Layout groups leave an element that ignores layout where it is.
  bool ignoreLayout = false;
  float minWidthValue = -1, minHeightValue = -1;
  float preferredWidthValue = -1, preferredHeightValue = -1;
  float flexibleWidthValue = -1, flexibleHeightValue = -1;
  int priority = 1;

  float minWidth() const override { return minWidthValue; }
  float preferredWidth() const override { return preferredWidthValue; }
  float flexibleWidth() const override { return flexibleWidthValue; }
  float minHeight() const override { return minHeightValue; }
  float preferredHeight() const override { return preferredHeightValue; }
  float flexibleHeight() const override { return flexibleHeightValue; }
  int layoutPriority() const override { return priority; }
};

/// The layout sizes components of one object report, gathered once per layout pass.
struct LayoutElements {
  static constexpr int kMax = 6;
  ILayoutElement* items[kMax] = {};
  int count = 0;
  bool ignoreLayout = false;
};

class LayoutUtility {
 public:
  static LayoutElements Gather(const RectTransform* rect);
  static float GetMinSize(const LayoutElements& e, int axis);
  static float GetPreferredSize(const LayoutElements& e, int axis);
  static float GetFlexibleSize(const LayoutElements& e, int axis);

  /// axis 0: width, 1: height.
  static float GetMinSize(const RectTransform* rect, int axis);
  /// At least the minimum size.
  static float GetPreferredSize(const RectTransform* rect, int axis);
  static float GetFlexibleSize(const RectTransform* rect, int axis);
  /// Whether an enabled LayoutElement on the object asks layout groups to skip it.
  static bool IgnoresLayout(const RectTransform* rect);
};

}  // namespace engine::ui
