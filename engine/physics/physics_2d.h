// The 2D physics as scene code sees it: installing it on an engine, the world's
// gravity and the queries. Queries see the scene as it is at the call: objects
// moved, scaled, enabled or disabled earlier in the frame are accounted for.
//
// Which collider a point query returns when several contain the point: the one
// nearest the camera (the smallest world z), and among equal z the one that
// entered the world last (created or enabled most recently), which is the one
// drawn on top when scenes are built back to front. Triggers count.
#pragma once

#include "engine/core/math.h"
#include "engine/physics/raycast_hit_2d.h"

namespace engine {

class Engine;
class PhysicsSystem;
class Collider2D;

class Physics2D {
 public:
  /// Gives the engine its physics system (once: a second call returns the
  /// first). Gravity starts at (0, -9.81) world units per second squared.
  static PhysicsSystem& Install(Engine& engine);

  static Vector2 gravity();
  static void SetGravity(Vector2 g);

  /// The collider containing the point, or nullptr.
  static Collider2D* OverlapPoint(Vector2 point);
  /// The first collider along the ray. With a zero direction or a zero
  /// distance it is a point query at `origin`; a ray that starts inside a
  /// collider hits it at the origin. An infinite distance is allowed.
  static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = 0);

  /// Brings the physics world up to date with the transforms now (queries and
  /// steps do it themselves).
  static void SyncTransforms();
};

/// Registers "Rigidbody2D", "BoxCollider2D" and "CircleCollider2D" with the
/// component registry, each reading its fields from templates.
void RegisterPhysicsComponents();

}  // namespace engine
