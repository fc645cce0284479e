// The transform of a UI object: a rectangle placed relative to its parent's
// rectangle by anchors (fractions of the parent's size), a pivot (the point of
// the rectangle its position refers to), an anchored position and a size
// delta (the size beyond what the anchors span). Units are the canvas's.
//
// The anchored position is the truth; the Transform's local position follows
// it and is recomputed whenever the parent's rectangle changes. Code that
// writes the local position directly (tweens, SetParent keeping the world
// position) moves the anchored position along.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/transform.h"

namespace engine::ui {

class UIBehaviour;

class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left, Right, Top, Bottom };

  RectTransform() = default;
  const char* TypeName() const override { return "RectTransform"; }
  /// Reads "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta",
  /// then "offsetMin" / "offsetMax" (which adjust size and position), all [x, y].
  void Deserialize(FieldReader& in) override;

  Vector2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v);
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v);
  /// Fraction of the rectangle its position refers to: (0, 0) bottom-left, (0.5, 0.5) centre.
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 v);
  /// Position of the pivot relative to the anchor reference point.
  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(Vector2 v);
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v);
  /// Lower-left corner relative to the lower-left anchor.
  Vector2 offsetMin() const;
  void SetOffsetMin(Vector2 v);
  /// Upper-right corner relative to the upper-right anchor.
  Vector2 offsetMax() const;
  void SetOffsetMax(Vector2 v);

  /// The rectangle in local units, relative to the pivot (x, y is its lower-left corner).
  Rect rect() const;
  Vector2 size() const;
  /// Sets the size along an axis, keeping the anchors (changes sizeDelta).
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  /// Anchors to one edge of the parent and places the rectangle `inset` from it with the given size.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  /// Corners in local space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> localCorners() const;
  /// Corners in world space, same order.
  std::array<Vector3, 4> worldCorners() const;
  void GetWorldCorners(Vector3 out[4]) const;
  void GetLocalCorners(Vector3 out[4]) const;

  /// The parent as a RectTransform, or nullptr (scene root or a plain parent).
  RectTransform* parentRect() const;

  /// Brings the local position up to date after outside changes (reparenting,
  /// direct local-position writes). Cheap when nothing changed; the UI system
  /// calls it for every visited rect once a frame.
  void Sync();

  /// The UI components of this object (enabled or not), in component order.
  /// Kept between frames and checked against the object's components, so the
  /// per-frame walk does not cast every component again.
  const std::vector<UIBehaviour*>& uiBehaviours() const;

 protected:
  void OnTransformChanged() override;

 private:
  Vector2 AnchorReference() const;
  void Apply();
  void ParentResized();
  void NotifyChildren();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_{};
  Vector2 sizeDelta_{100, 100};
  Vector2 size_{100, 100};       // cached: follows sizeDelta, anchors and the parent's size
  Vector3 appliedLocal_{};       // the local position last written from the anchored position
  const Transform* lastParent_ = nullptr;
  mutable const Transform* castParent_ = nullptr;  // the parent parentRect_ was worked out for
  mutable RectTransform* parentRect_ = nullptr;
  // The components uiBehaviours_ was worked out for: a weak handle keeps each
  // one's life record allocated, so a match means the very same component.
  mutable std::vector<std::weak_ptr<Life>> seen_;
  mutable std::vector<const Life*> seenRaw_;
  mutable std::vector<UIBehaviour*> uiBehaviours_;
  bool applying_ = false;
  bool synced_ = false;
};

}  // namespace engine::ui
