// A value between min and max shown as a fill and a handle; pressing or
// dragging on it sets the value from the pointer (grabbing the handle keeps
// the offset where it was grabbed). The gauge of bread catch and the time bar
// of the video player are sliders.
#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  const char* TypeName() const override { return "Slider"; }
  /// Selectable's fields and "minValue", "maxValue", "wholeNumbers", "value", "direction",
  /// "fillRect", "handleRect" (paths).
  void Deserialize(FieldReader& in) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool on);

  float value() const;
  /// Clamped to [min, max] (and rounded with wholeNumbers); listeners hear of a change.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  /// The value as a fraction of the range.
  float normalizedValue() const;
  void SetNormalizedValue(float f);

  Direction direction = Direction::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  UIEvent<float> onValueChanged;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;

 private:
  void Set(float v, bool notify);
  float ClampValue(float v) const;
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& eventData);
  int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
  bool reverse() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

  float min_ = 0, max_ = 1;
  bool whole_ = false;
  float value_ = 0;
  Vector2 offset_{};
};

}  // namespace engine::ui
