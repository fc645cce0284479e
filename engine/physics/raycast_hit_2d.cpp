/*
 * Resolves a hit's collider handle on each call, so both accessors return null once the collider
 * is gone.
 */
#include "engine/physics/raycast_hit_2d.h"

#include "engine/physics/rigidbody_2d.h"

namespace engine {

Transform* RaycastHit2D::transform() const {
  Collider2D* c = collider.get();
  return c ? c->transform() : nullptr;
}

Rigidbody2D* RaycastHit2D::rigidbody() const {
  Collider2D* c = collider.get();
  return c ? c->attachedRigidbody() : nullptr;
}

}  // namespace engine
