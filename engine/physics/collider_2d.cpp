/*
 * Enters a collider into the current physics system when enabled and takes it out when disabled or
 * destroyed. The queries are forwarded to that system, and without one they answer null, false or
 * an empty rect.
 */
#include "engine/physics/collider_2d.h"

#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

Collider2D::~Collider2D() {
  // Normally OnDisable has taken it out already; this covers a component
  // deleted without its hooks.
  if (slot_ >= 0)
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->RemoveCollider(*this);
}

void Collider2D::OnEnable() {
  if (PhysicsSystem* s = PhysicsSystem::Current())
    s->AddCollider(*this);
  else
    PhysicsSystem::WarnNotInstalled();
}

void Collider2D::OnDisable() {
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->RemoveCollider(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  if (PhysicsSystem* s = PhysicsSystem::Current()) return s->AttachedBodyOf(*this);
  return nullptr;
}

bool Collider2D::OverlapPoint(Vector2 point) const {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s && s->ColliderContains(*this, point);
}

Rect Collider2D::bounds() const {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s ? s->ColliderBounds(*this) : Rect{};
}

}  // namespace engine
