// A body of the 2D physics world on this object. Dynamic bodies fall with
// gravity (times gravityScale) and drive their transform after each physics
// step; kinematic and static bodies follow their transform when scene code
// moves it (and kinematic ones also move by their velocity). The colliders of
// this object, and of children without a closer body, are its shapes.
//
// The fields below are read at the next physics step or query, so a template
// or scene code may set them at any time.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };

class Rigidbody2D : public Component {
 public:
  ~Rigidbody2D() override;
  const char* TypeName() const override { return "Rigidbody2D"; }
  void Deserialize(FieldReader& in) override;

  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  /// Multiplies the world's gravity for this body (0: it floats).
  float gravityScale = 1;
  /// Kilograms, whatever the size of the shapes.
  float mass = 1;
  /// Linear and angular damping, per second.
  float drag = 0;
  float angularDrag = 0.05f;
  bool freezeRotation = false;
  /// False takes the body and its shapes out of the world (no contacts, no queries).
  bool simulated = true;

  bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
  void SetIsKinematic(bool on) { bodyType = on ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic; }

  /// World units per second. Set before the body exists, it is applied when it is made.
  Vector2 velocity() const;
  void SetVelocity(Vector2 v);
  /// Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  /// The body's position and rotation (degrees) in the world as the physics sees them.
  Vector2 position() const;
  float rotation() const;

  /// Newtons (Force, over the next step) or Newton-seconds (Impulse, at once), at the centre of mass.
  void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
  /// Moves the body to `position` during the next physics step, sweeping
  /// through what lies between (contacts and triggers see the path). Meant for
  /// kinematic bodies; the last call before a step wins.
  void MovePosition(Vector2 position);

  /// A sleeping body does not move until something touches it or it is woken.
  void Sleep();
  void WakeUp();
  bool IsAwake() const;
  bool IsSleeping() const { return !IsAwake(); }

  void OnEnable() final;
  void OnDisable() final;

 private:
  friend class PhysicsSystem;
  int slot_ = -1;  // index in the physics system's body list; -1 when out of the world
  Vector2 pendingVelocity_{};
  float pendingAngularVelocity_ = 0;
};

}  // namespace engine
