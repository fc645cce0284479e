// The shape of a scene object in the 2D physics world. A collider belongs to
// the nearest Rigidbody2D on its object or a parent; without one it sits on a
// static body of its own that follows its transform. It follows its
// transform's world position, z rotation and lossy scale, and is in the world
// only while its object is active and it is enabled.
//
// The body is looked up again when a Rigidbody2D enters or leaves the world
// and when the collider's own object changes parent; moving an ancestor of it
// under another body takes effect at the next of those.
//
// Every collider is on the default layers: there is no layer filtering.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Rigidbody2D;

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  /// A trigger reports contacts (OnTriggerEnter2D / OnTriggerExit2D) and pushes nothing.
  bool isTrigger = false;
  /// Centre of the shape in the object's local space (scaled with it), world units.
  Vector2 offset{};

  /// The body this shape is part of; nullptr for a collider on its own static body.
  Rigidbody2D* attachedRigidbody() const;
  /// Whether the world point lies inside the shape as it is now (after any
  /// move this frame). False while the collider is out of the world.
  bool OverlapPoint(Vector2 point) const;
  /// The shape's world bounding box; an empty rect while it is out of the world.
  Rect bounds() const;

  void OnEnable() final;
  void OnDisable() final;

  /// The shape in the object's local space, before scale.
  struct LocalShape {
    bool circle = false;
    Vector2 center{};
    Vector2 halfSize{};  // boxes
    float radius = 0;    // circles
    friend bool operator==(const LocalShape&, const LocalShape&) = default;
  };
  virtual LocalShape Shape() const = 0;

 private:
  friend class PhysicsSystem;
  int slot_ = -1;  // index in the physics system's collider list; -1 when out of the world
};

}  // namespace engine
