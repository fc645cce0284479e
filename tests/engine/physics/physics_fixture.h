// A headless engine with the physics installed, and short ways to make the
// objects the physics tests need.
#pragma once

#include "engine/core/game_object.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody_2d.h"
#include "tests/support/engine_harness.h"

namespace engine::testing {

// Base of the physics tests. A subclass that overrides SetUp must call this one first, or physics
// stays null and no system is installed for its colliders.
class PhysicsTest : public EngineTest {
 protected:
  void SetUp() override { physics = &Physics2D::Install(engine()); }

  // The position is local when a parent is given and a world position otherwise.
  static GameObject* Object(const char* name, Vector3 position, Transform* parent = nullptr) {
    GameObject* o = GameObject::Create(name, parent);
    if (parent)
      o->transform()->SetLocalPosition(position);
    else
      o->transform()->SetPosition(position);
    return o;
  }
  static BoxCollider2D* Box(const char* name, Vector3 position, Vector2 size = {1, 1}, Transform* parent = nullptr) {
    auto* box = Object(name, position, parent)->AddComponent<BoxCollider2D>();
    // Size is set after the component exists, so the tests rely on the collider noticing later
    // edits of its public fields.
    box->size = size;
    return box;
  }
  static CircleCollider2D* Circle(const char* name, Vector3 position, float radius, Transform* parent = nullptr) {
    auto* circle = Object(name, position, parent)->AddComponent<CircleCollider2D>();
    circle->radius = radius;
    return circle;
  }
  /// A dynamic body floating in place unless told otherwise.
  static Rigidbody2D* Body(GameObject* o, float gravityScale = 0,
                           RigidbodyType2D type = RigidbodyType2D::Dynamic) {
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->gravityScale = gravityScale;
    rb->bodyType = type;
    return rb;
  }
  // Gives "none" for a miss, so hits and misses can go through the same string comparison; no test
  // object may bear that name.
  static const char* NameAt(Vector2 point) {
    Collider2D* c = Physics2D::OverlapPoint(point);
    return c ? c->gameObject()->name().c_str() : "none";
  }

  // Set by SetUp and owned elsewhere; the tests only read from it.
  PhysicsSystem* physics = nullptr;
};

}  // namespace engine::testing
