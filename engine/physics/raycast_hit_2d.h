// The result of a 2D ray or point query. It holds its collider by handle, so a
// hit kept across frames (one per finger, say) reads as "no collider" once that
// collider is destroyed instead of dangling.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/collider_2d.h"

namespace engine {

class Transform;
class Rigidbody2D;

struct RaycastHit2D {
  Ref<Collider2D> collider;  ///< empty when nothing was hit
  Vector2 point{};           ///< where the ray met the shape (the origin for a point query)
  Vector2 normal{};          ///< surface normal there; zero when the ray started inside
  float distance = 0;        ///< from the origin, world units
  float fraction = 0;        ///< distance / the ray's length

  Transform* transform() const;
  Rigidbody2D* rigidbody() const;
  explicit operator bool() const { return collider.get() != nullptr; }
};

}  // namespace engine
