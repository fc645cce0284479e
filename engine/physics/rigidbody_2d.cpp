/*
 * Forwards each call to the Box2D body that the current physics system holds for this component.
 * Enabling registers the component and disabling or destroying it removes it. With no body,
 * velocities fall back to the pending fields, pose to the transform, and forces are dropped.
 */
#include "engine/physics/rigidbody_2d.h"

#include <box2d/box2d.h>

#include "engine/core/transform.h"
#include "engine/physics/physics_system.h"

namespace engine {
namespace {
b2Body* BodyOf(Rigidbody2D& rb) {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s ? s->BodyOf(rb) : nullptr;
}
}  // namespace

Rigidbody2D::~Rigidbody2D() {
  // A negative slot means the component is already out of the world, so nothing is left to remove.
  if (slot_ >= 0)
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->RemoveBody(*this);
}

void Rigidbody2D::OnEnable() {
  if (PhysicsSystem* s = PhysicsSystem::Current())
    s->AddBody(*this);
  else
    PhysicsSystem::WarnNotInstalled();
}

void Rigidbody2D::OnDisable() {
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->RemoveBody(*this);
}

Vector2 Rigidbody2D::velocity() const {
  // The cast is needed because the lookup applies edited fields to the body, even for a read.
  if (b2Body* body = BodyOf(const_cast<Rigidbody2D&>(*this))) {
    const b2Vec2 v = body->GetLinearVelocity();
    return {v.x, v.y};
  }
  return pendingVelocity_;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
  pendingVelocity_ = v;
  if (b2Body* body = BodyOf(*this)) body->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
  if (b2Body* body = BodyOf(const_cast<Rigidbody2D&>(*this))) return body->GetAngularVelocity() * Mathf::Rad2Deg;
  return pendingAngularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  // Box2D would still turn a body with fixed rotation by a velocity given to it.
  if (freezeRotation) degreesPerSecond = 0;
  // Stored after the freeze check, so with rotation frozen a request for 90 keeps 0 here too.
  pendingAngularVelocity_ = degreesPerSecond;
  if (b2Body* body = BodyOf(*this)) body->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

Vector2 Rigidbody2D::position() const {
  if (b2Body* body = BodyOf(const_cast<Rigidbody2D&>(*this))) {
    const b2Vec2 p = body->GetPosition();
    return {p.x, p.y};
  }
  return transform() ? Vector2(transform()->position()) : Vector2{};
}

float Rigidbody2D::rotation() const {
  // Box2D does not wrap its angle, so two full turns can read as 720.
  if (b2Body* body = BodyOf(const_cast<Rigidbody2D&>(*this))) return body->GetAngle() * Mathf::Rad2Deg;
  return transform() ? transform()->eulerAngles().z : 0.0f;
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
  b2Body* body = BodyOf(*this);
  if (!body) return;
  // An impulse changes velocity at once, while a force acts over the next step; both wake the
  // body.
  if (mode == ForceMode2D::Impulse)
    body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
  else
    body->ApplyForceToCenter({force.x, force.y}, true);
}

void Rigidbody2D::MovePosition(Vector2 target) {
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->QueueMove(*this, target);
}

void Rigidbody2D::Sleep() {
  // Box2D also clears velocities and accumulated forces here, so waking the body does not resume
  // its motion.
  if (b2Body* body = BodyOf(*this)) body->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
  if (b2Body* body = BodyOf(*this)) body->SetAwake(true);
}

bool Rigidbody2D::IsAwake() const {
  b2Body* body = BodyOf(const_cast<Rigidbody2D&>(*this));
  // Without a body this is false, so IsSleeping() reports true.
  return body && body->IsAwake();
}

}  // namespace engine
