// A scroll view: dragging moves its content inside the viewport; on release
// the content keeps its speed and slows down (inertia, decelerationRate is the
// fraction of speed left after one second), and stops at the ends (Clamped) or
// springs back from past them (Elastic). onValueChanged reports the
// normalised position whenever the content moved. A drag that begins on a
// button inside scrolls once past the drag threshold, and the button does not
// click.
#pragma once

#include "engine/ui/pointer_event_data.h"
#include "engine/ui/ui_behaviour.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  ScrollRect() : UIBehaviour(0) {}
  const char* TypeName() const override { return "ScrollRect"; }
  /// "content", "viewport" (paths), "horizontal", "vertical", "movementType",
  /// "elasticity", "inertia", "decelerationRate".
  void Deserialize(FieldReader& in) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  Ref<RectTransform> content;
  /// The visible area; this object's rect when not set.
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  /// Seconds an elastic spring takes to pull the content back.
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  /// Canvas units per second.
  Vector2 velocity{};
  UIEvent<Vector2> onValueChanged;

  /// 0 at the left / bottom end, 1 at the right / top end.
  Vector2 normalizedPosition();
  void SetNormalizedPosition(Vector2 v);
  float horizontalNormalizedPosition();
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(v, 0); }
  float verticalNormalizedPosition();
  void SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(v, 1); }
  void StopMovement() { velocity = {}; }
  bool isDragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;

 private:
  struct Bounds {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
    bool operator==(const Bounds& o) const { return min == o.min && max == o.max; }
  };
  RectTransform* viewRect() const;
  void UpdateBounds();
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 position);
  void SetNormalizedAxis(float value, int axis);
  float NormalizedAxis(int axis);
  void UpdatePrevData();

  Bounds viewBounds_, contentBounds_;
  Bounds prevViewBounds_, prevContentBounds_;
  Vector2 prevPosition_{};
  bool hasPrev_ = false;
  bool dragging_ = false;
  Vector2 pointerStartLocalCursor_{};
  Vector2 contentStartPosition_{};
};

}  // namespace engine::ui
