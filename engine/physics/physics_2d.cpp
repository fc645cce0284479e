/*
 * Forwards the static calls of scene code to the current PhysicsSystem and installs that system on
 * an engine. Without one, the point and ray queries warn and find nothing, while the gravity and
 * sync calls stay silent, so a gravity set before Install has no effect.
 */
#include "engine/physics/physics_2d.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_system.h"

namespace engine {

PhysicsSystem& Physics2D::Install(Engine& engine) {
  // Only a system of this same engine is reused. For another engine a new one is made, and its
  // constructor makes it the current one.
  if (PhysicsSystem* s = PhysicsSystem::Current(); s && &s->engine() == &engine) return *s;
  PhysicsSystem& s = *engine.Own(std::make_unique<PhysicsSystem>(engine));
  // Components enabled before the install join now: bodies first, so that
  // colliders find theirs.
  engine.world().ForEachActive([&](Component& c) {
    // AddBody skips a component that already has a slot, so none joins twice.
    if (auto* rb = dynamic_cast<Rigidbody2D*>(&c)) s.AddBody(*rb);
  });
  engine.world().ForEachActive([&](Component& c) {
    if (auto* col = dynamic_cast<Collider2D*>(&c)) s.AddCollider(*col);
  });
  return s;
}

Vector2 Physics2D::gravity() {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s ? s->gravity() : Vector2{};
}

void Physics2D::SetGravity(Vector2 g) {
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->SetGravity(g);
}

Collider2D* Physics2D::OverlapPoint(Vector2 point) {
  if (PhysicsSystem* s = PhysicsSystem::Current()) return s->OverlapPoint(point);
  PhysicsSystem::WarnNotInstalled();
  return nullptr;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance) {
  if (PhysicsSystem* s = PhysicsSystem::Current()) return s->Raycast(origin, direction, distance);
  PhysicsSystem::WarnNotInstalled();
  return {};
}

void Physics2D::SyncTransforms() {
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->Sync();
}

}  // namespace engine
