// The 2D physics world of one engine: a Box2D world fed by the Rigidbody2D and
// Collider2D components, stepped in the engine's fixed step.
//
// Each step: bring Box2D up to date with the scene (only what changed: moved,
// scaled or edited bodies and shapes; colliders entering or leaving the
// world), step by the fixed time (8 velocity, 3 position iterations), write
// the moved bodies back to their transforms, then deliver the trigger contacts
// Box2D reported during the step. No scene code runs inside the step: contacts
// are collected and delivered afterwards, and a pair is skipped when either
// collider has been destroyed meanwhile.
//
// A trigger contact needs at least one dynamic body in the pair (two colliders
// without bodies, or two kinematic bodies, never report one). Contacts ended by
// disabling or destroying a collider are delivered after the next step.
// OnTriggerStay2D is not delivered.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/raycast_hit_2d.h"
#include "engine/physics/rigidbody_2d.h"

class b2Body;
class b2Fixture;
class b2World;

namespace engine {

class PhysicsSystem final : public System {
 public:
  explicit PhysicsSystem(Engine& engine);
  ~PhysicsSystem() override;

  /// The running engine's physics system; nullptr when none is installed.
  static PhysicsSystem* Current();
  /// Logs, once, that a physics component was used with no system installed.
  static void WarnNotInstalled();
  Engine& engine() const { return *engine_; }

  void FixedStep() override;
  void Shutdown() override;

  /// Brings Box2D up to date with the scene. Cheap when nothing changed: a
  /// look at each transform's cached matrix and each component's fields.
  void Sync();

  Vector2 gravity() const;
  void SetGravity(Vector2 g);
  Collider2D* OverlapPoint(Vector2 point);
  RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance);

  /// True while Box2D steps (no scene code may run then).
  bool IsStepping() const;
  /// Bodies in the Box2D world, implicit static ones included (for tests and diagnostics).
  int WorldBodyCount() const;

  // For the components.
  void AddBody(Rigidbody2D& rb);
  void RemoveBody(Rigidbody2D& rb);
  void AddCollider(Collider2D& c);
  void RemoveCollider(Collider2D& c);
  /// The component's body with its fields applied; nullptr when out of the world.
  b2Body* BodyOf(Rigidbody2D& rb);
  void QueueMove(Rigidbody2D& rb, Vector2 target);
  Rigidbody2D* AttachedBodyOf(const Collider2D& c);
  bool ColliderContains(const Collider2D& c, Vector2 point);
  Rect ColliderBounds(const Collider2D& c);

 private:
  class ContactCollector;

  // The 2D part of a world matrix: basis columns and translation (z orders queries).
  struct Terms {
    float xx, xy, yx, yy, tx, ty, tz;
    friend bool operator==(const Terms&, const Terms&) = default;
  };
  static Terms TermsOf(const Matrix4& m);
  // A shape as built in its body's frame.
  struct Built {
    bool circle = false;
    bool empty = true;  // too small to exist: no fixture
    float cx = 0, cy = 0, angle = 0, hx = 0, hy = 0;  // hx is the radius of a circle
    bool Matches(const Built& o) const;
  };
  struct ColliderSlot {
    Collider2D* collider;
    Transform* transform;
    Transform* parent;        // the transform's parent when last looked at
    Terms seen;               // matrix terms last synced (NaN: never)
    Collider2D::LocalShape shape;
    bool trigger = false;
    Built built;
    b2Fixture* fixture = nullptr;
    b2Body* ownBody = nullptr;        // the implicit static body of a collider without Rigidbody2D
    Rigidbody2D* attached = nullptr;  // the Rigidbody2D whose body holds the fixture
    uint64_t order = 0;               // entry order into the world: later is on top
    bool dirty = true;                // rebuild the fixture at the next sync
  };
  struct BodySlot {
    Rigidbody2D* rb;
    Transform* transform;
    b2Body* body;
    Terms seen;
    float px, py, angle;  // pose last pushed to or read from Box2D
    // Fields as last applied to Box2D.
    RigidbodyType2D type;
    float gravityScale, mass, drag, angularDrag;
    bool freezeRotation, simulated;
    bool massDirty = true;
    bool moving = false;  // MovePosition pending for the next step
    float moveX = 0, moveY = 0;
    float savedVx = 0, savedVy = 0;
  };
  struct TriggerEvent {
    Ref<Collider2D> a, b;
    bool enter;
  };

  void SyncBodyFields(BodySlot& b);
  void SyncBodyPose(BodySlot& b);
  void SyncCollider(ColliderSlot& c);
  static bool ColliderChanged(const ColliderSlot& c);
  void WakeQueued();
  void ResolveAttachments();
  void Reattach(ColliderSlot& c);
  Rigidbody2D* FindAttachable(const Collider2D& c) const;
  void DropFixture(ColliderSlot& c);
  void ApplyMass(BodySlot& b);
  void WakeOverlapping(b2Body* body);
  void WriteBack();
  void DeliverTriggers();
  void Notify(Collider2D& self, const Ref<Collider2D>& other, bool enter);
  Collider2D* PointQuery(Vector2 point);
  Built ComputeBuilt(const ColliderSlot& c, b2Body* body) const;

  Engine* engine_;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<ContactCollector> collector_;
  std::vector<ColliderSlot> colliders_;
  std::vector<BodySlot> bodies_;
  std::vector<TriggerEvent> pending_;
  std::vector<b2Body*> toWake_;    // static bodies moved or reshaped: wake what they overlap
  std::vector<b2Body*> toRefresh_; // bodies whose shapes were edited in place
  uint64_t nextOrder_ = 1;
  bool attachDirty_ = false;
};

}  // namespace engine
