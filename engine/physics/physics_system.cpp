#include "engine/physics/physics_system.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "engine/core/class_state.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

PhysicsSystem* current = nullptr;
bool warnedNotInstalled = false;
[[maybe_unused]] const bool registeredReset = ClassState::Register([] { warnedNotInstalled = false; });

// Shapes smaller than this (half extent or radius, world units) stay out of
// the world: Box2D cannot give a degenerate polygon a mass, and a collider
// tweened down to nothing has nothing left to touch.
constexpr float kMinExtent = 1e-3f;
// Differences below this in a shape's place on its body are float noise from
// writing a body's pose back to the transforms, not edits.
constexpr float kShapeTolerance = 1e-5f;
// Where a ray "to infinity" stops; scenes are a few dozen units across.
constexpr float kFarDistance = 1e4f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The numbers of a local shape, compared as one block.
constexpr size_t kShapeBytes = offsetof(Collider2D::LocalShape, radius) + sizeof(float) -
                               offsetof(Collider2D::LocalShape, center);
static_assert(kShapeBytes == 5 * sizeof(float), "a local shape's numbers are contiguous");

b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    case RigidbodyType2D::Dynamic: break;
  }
  return b2_dynamicBody;
}

Collider2D* ColliderOf(const b2Fixture* f) { return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer); }

bool Close(float a, float b) { return std::fabs(a - b) <= kShapeTolerance * std::max({1.0f, std::fabs(a), std::fabs(b)}); }

float WorldAngle(const Transform* t) { return t->eulerAngles().z * Mathf::Deg2Rad; }

// Consecutive colliders of one body queue it once; a repeat further on only
// costs a second refresh.
void QueueOnce(std::vector<b2Body*>& list, b2Body* body) {
  if (list.empty() || list.back() != body) list.push_back(body);
}

}  // namespace

// Box2D reports contacts from inside its step; they are only recorded here and
// handed to scene code once the step is over.
class PhysicsSystem::ContactCollector final : public b2ContactListener {
 public:
  explicit ContactCollector(std::vector<TriggerEvent>& out) : out_(out) {}
  void BeginContact(b2Contact* contact) override { Collect(contact, true); }
  void EndContact(b2Contact* contact) override { Collect(contact, false); }

 private:
  void Collect(b2Contact* contact, bool enter) {
    const b2Fixture* fa = contact->GetFixtureA();
    const b2Fixture* fb = contact->GetFixtureB();
    if (!fa->IsSensor() && !fb->IsSensor()) return;
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (a && b) out_.push_back({Ref<Collider2D>(a), Ref<Collider2D>(b), enter});
  }
  std::vector<TriggerEvent>& out_;
};

PhysicsSystem::Terms PhysicsSystem::TermsOf(const Matrix4& m) {
  return {m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1], m.m[3][0], m.m[3][1], m.m[3][2]};
}

bool PhysicsSystem::Built::Matches(const Built& o) const {
  if (empty || o.empty) return empty == o.empty;
  return circle == o.circle && Close(cx, o.cx) && Close(cy, o.cy) && Close(angle, o.angle) && Close(hx, o.hx) &&
         Close(hy, o.hy);
}

PhysicsSystem::PhysicsSystem(Engine& engine)
    : engine_(&engine),
      world_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))),
      collector_(std::make_unique<ContactCollector>(pending_)) {
  world_->SetContactListener(collector_.get());
  if (current && current != this) Log::Warning("A second physics system was made; the newer one takes over");
  current = this;
}

PhysicsSystem::~PhysicsSystem() { Shutdown(); }

PhysicsSystem* PhysicsSystem::Current() { return current; }

void PhysicsSystem::WarnNotInstalled() {
  if (warnedNotInstalled) return;
  warnedNotInstalled = true;
  Log::Warning("A 2D physics component is in use but no physics system is installed (Physics2D::Install)");
}

void PhysicsSystem::Shutdown() {
  if (!world_) return;
  // The engine clears its objects after the systems shut down, so the
  // components outlive the world: leave none of them pointing into it.
  for (ColliderSlot& c : colliders_) c.collider->slot_ = -1;
  for (BodySlot& b : bodies_) b.rb->slot_ = -1;
  colliders_.clear();
  bodies_.clear();
  pending_.clear();
  toWake_.clear();
  toRefresh_.clear();
  world_->SetContactListener(nullptr);
  world_.reset();
  if (current == this) current = nullptr;
}

Vector2 PhysicsSystem::gravity() const {
  if (!world_) return {};
  b2Vec2 g = world_->GetGravity();
  return {g.x, g.y};
}

void PhysicsSystem::SetGravity(Vector2 g) {
  if (world_) world_->SetGravity({g.x, g.y});
}

bool PhysicsSystem::IsStepping() const { return world_ && world_->IsLocked(); }

int PhysicsSystem::WorldBodyCount() const { return world_ ? world_->GetBodyCount() : 0; }

// ---- Components entering and leaving the world ----

void PhysicsSystem::AddBody(Rigidbody2D& rb) {
  if (!world_ || rb.slot_ >= 0) return;
  Transform* t = rb.transform();
  const Terms terms = TermsOf(t->localToWorldMatrix());
  b2BodyDef def;
  def.type = ToB2(rb.bodyType);
  def.position.Set(terms.tx, terms.ty);
  def.angle = WorldAngle(t);
  def.gravityScale = rb.gravityScale;
  def.linearDamping = rb.drag;
  def.angularDamping = rb.angularDrag;
  def.fixedRotation = rb.freezeRotation;
  def.enabled = rb.simulated;
  if (rb.bodyType != RigidbodyType2D::Static) {
    def.linearVelocity.Set(rb.pendingVelocity_.x, rb.pendingVelocity_.y);
    if (!rb.freezeRotation) def.angularVelocity = rb.pendingAngularVelocity_ * Mathf::Deg2Rad;
  }
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);

  BodySlot s{};
  s.rb = &rb;
  s.transform = t;
  s.body = world_->CreateBody(&def);
  s.seen = terms;
  s.px = def.position.x;
  s.py = def.position.y;
  s.angle = def.angle;
  s.type = rb.bodyType;
  s.gravityScale = rb.gravityScale;
  s.mass = rb.mass;
  s.drag = rb.drag;
  s.angularDrag = rb.angularDrag;
  s.freezeRotation = rb.freezeRotation;
  s.simulated = rb.simulated;
  s.massDirty = true;
  rb.slot_ = static_cast<int>(bodies_.size());
  bodies_.push_back(s);
  attachDirty_ = true;  // colliders below it now belong to it
}

void PhysicsSystem::RemoveBody(Rigidbody2D& rb) {
  if (!world_ || rb.slot_ < 0) return;
  const size_t i = static_cast<size_t>(rb.slot_);
  b2Body* body = bodies_[i].body;
  // Kept for when the body comes back (re-enabled component or object).
  const b2Vec2 v = body->GetLinearVelocity();
  rb.pendingVelocity_ = {v.x, v.y};
  rb.pendingAngularVelocity_ = body->GetAngularVelocity() * Mathf::Rad2Deg;
  // Its shapes go back to bodies of their own (or a body further up) at the next sync.
  for (ColliderSlot& c : colliders_) {
    if (c.attached != &rb) continue;
    DropFixture(c);
    c.attached = nullptr;
    c.dirty = true;
  }
  world_->DestroyBody(body);
  if (i + 1 != bodies_.size()) {
    bodies_[i] = bodies_.back();
    bodies_[i].rb->slot_ = static_cast<int>(i);
  }
  bodies_.pop_back();
  rb.slot_ = -1;
  attachDirty_ = true;
}

void PhysicsSystem::AddCollider(Collider2D& c) {
  if (!world_ || c.slot_ >= 0) return;
  ColliderSlot s{};
  s.collider = &c;
  s.transform = c.transform();
  s.parent = s.transform->parent();
  s.seen = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  s.order = nextOrder_++;
  s.attached = FindAttachable(c);
  s.dirty = true;  // the fixture is made at the next sync, when the whole object is set up
  c.slot_ = static_cast<int>(colliders_.size());
  colliders_.push_back(s);
}

void PhysicsSystem::RemoveCollider(Collider2D& c) {
  if (!world_ || c.slot_ < 0) return;
  const size_t i = static_cast<size_t>(c.slot_);
  DropFixture(colliders_[i]);
  if (colliders_[i].ownBody) world_->DestroyBody(colliders_[i].ownBody);
  if (i + 1 != colliders_.size()) {
    colliders_[i] = colliders_.back();
    colliders_[i].collider->slot_ = static_cast<int>(i);
  }
  colliders_.pop_back();
  c.slot_ = -1;
}

Rigidbody2D* PhysicsSystem::FindAttachable(const Collider2D& c) const {
  // The nearest Rigidbody2D on the object or a parent; a disabled one holds no shapes.
  Rigidbody2D* rb = c.GetComponentInParent<Rigidbody2D>();
  return rb && rb->slot_ >= 0 ? rb : nullptr;
}

void PhysicsSystem::Reattach(ColliderSlot& c) {
  Rigidbody2D* want = FindAttachable(*c.collider);
  if (want == c.attached) return;
  DropFixture(c);
  if (want && c.ownBody) {
    world_->DestroyBody(c.ownBody);
    c.ownBody = nullptr;
  }
  c.attached = want;
  c.dirty = true;
}

void PhysicsSystem::ResolveAttachments() {
  attachDirty_ = false;
  for (ColliderSlot& c : colliders_) Reattach(c);
}

void PhysicsSystem::DropFixture(ColliderSlot& c) {
  if (!c.fixture) return;
  c.fixture->GetBody()->DestroyFixture(c.fixture);  // reports the end of its contacts
  c.fixture = nullptr;
  c.built = Built{};
  if (c.attached && c.attached->slot_ >= 0) bodies_[static_cast<size_t>(c.attached->slot_)].massDirty = true;
}

// ---- Bringing Box2D up to date ----

void PhysicsSystem::Sync() {
  if (!world_ || world_->IsLocked()) return;
  if (attachDirty_) ResolveAttachments();
  for (BodySlot& b : bodies_) {
    SyncBodyFields(b);
    SyncBodyPose(b);
  }
  // Most colliders have not changed since the last look: keep that test lean
  // (the queries of one frame run it once each).
  for (ColliderSlot& c : colliders_)
    if (ColliderChanged(c)) SyncCollider(c);
  // Shapes edited in place need their broad-phase boxes redone; re-setting the
  // pose does that.
  for (b2Body* body : toRefresh_) body->SetTransform(body->GetPosition(), body->GetAngle());
  toRefresh_.clear();
  for (BodySlot& b : bodies_)
    if (b.massDirty) ApplyMass(b);
  WakeQueued();
}

bool PhysicsSystem::ColliderChanged(const ColliderSlot& c) {
  if (c.dirty || c.transform->parent() != c.parent) return true;
  // Bitwise: a -0 that was 0 only costs a needless look, and the NaN the slot
  // starts with never matches.
  const Terms t = TermsOf(c.transform->localToWorldMatrix());
  if (std::memcmp(&t, &c.seen, sizeof(Terms)) != 0) return true;
  const Collider2D& col = *c.collider;
  if (col.isTrigger != c.trigger) return true;
  const Collider2D::LocalShape shape = col.Shape();
  return std::memcmp(&shape.center, &c.shape.center, kShapeBytes) != 0;
}

void PhysicsSystem::WakeQueued() {
  if (toWake_.empty()) return;
  // Only sleeping bodies need waking; most scenes have none, and then the
  // overlap queries are skipped.
  bool anyAsleep = false;
  for (const BodySlot& b : bodies_)
    if (b.type != RigidbodyType2D::Static && b.simulated && !b.body->IsAwake()) {
      anyAsleep = true;
      break;
    }
  if (anyAsleep)
    for (b2Body* body : toWake_) WakeOverlapping(body);
  toWake_.clear();
}

void PhysicsSystem::SyncBodyFields(BodySlot& b) {
  const Rigidbody2D& rb = *b.rb;
  b2Body* body = b.body;
  if (rb.bodyType != b.type) {
    b.type = rb.bodyType;
    body->SetType(ToB2(b.type));
    b.massDirty = true;
  }
  if (rb.gravityScale != b.gravityScale) {
    b.gravityScale = rb.gravityScale;
    body->SetGravityScale(b.gravityScale);
    body->SetAwake(true);  // a resting body would not notice its new weight
  }
  if (rb.drag != b.drag) {
    b.drag = rb.drag;
    body->SetLinearDamping(b.drag);
  }
  if (rb.angularDrag != b.angularDrag) {
    b.angularDrag = rb.angularDrag;
    body->SetAngularDamping(b.angularDrag);
  }
  if (rb.freezeRotation != b.freezeRotation) {
    b.freezeRotation = rb.freezeRotation;
    body->SetFixedRotation(b.freezeRotation);  // resets the mass
    b.massDirty = true;
  }
  if (rb.mass != b.mass) {
    b.mass = rb.mass;
    b.massDirty = true;
  }
  if (rb.simulated != b.simulated) {
    b.simulated = rb.simulated;
    body->SetEnabled(b.simulated);
  }
}

void PhysicsSystem::SyncBodyPose(BodySlot& b) {
  const Terms t = TermsOf(b.transform->localToWorldMatrix());
  if (t == b.seen) return;
  b.seen = t;
  const float angle = WorldAngle(b.transform);
  if (t.tx == b.px && t.ty == b.py && angle == b.angle) return;  // only scaled
  b.px = t.tx;
  b.py = t.ty;
  b.angle = angle;
  b.body->SetTransform({t.tx, t.ty}, angle);
  // Box2D leaves sleeping bodies alone even when something is put on them.
  if (b.type == RigidbodyType2D::Static)
    QueueOnce(toWake_, b.body);
  else
    b.body->SetAwake(true);
}

PhysicsSystem::Built PhysicsSystem::ComputeBuilt(const ColliderSlot& c, b2Body* body) const {
  const Collider2D::LocalShape& s = c.shape;
  const Vector3 scale = c.transform->lossyScale();
  Built b;
  b.circle = s.circle;
  if (!c.attached || c.attached->transform() == c.transform) {
    // The body sits at this transform: the shape only needs the scale.
    b.cx = s.center.x * scale.x;
    b.cy = s.center.y * scale.y;
  } else {
    // A shape on a child of the body's object: place it in the body's frame.
    const Vector3 wc = c.transform->TransformPoint({s.center.x, s.center.y, 0});
    const b2Vec2 local = b2MulT(body->GetTransform(), b2Vec2(wc.x, wc.y));
    b.cx = local.x;
    b.cy = local.y;
    b.angle = WorldAngle(c.transform) - body->GetAngle();
  }
  if (s.circle) {
    b.hx = s.radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    b.empty = !(b.hx >= kMinExtent);
  } else {
    b.hx = s.halfSize.x * std::fabs(scale.x);
    b.hy = s.halfSize.y * std::fabs(scale.y);
    b.empty = !(b.hx >= kMinExtent && b.hy >= kMinExtent);
  }
  return b;
}

void PhysicsSystem::SyncCollider(ColliderSlot& c) {
  Collider2D& col = *c.collider;
  if (c.transform->parent() != c.parent) {  // re-parented: maybe under another body
    c.parent = c.transform->parent();
    Reattach(c);
  }
  const Terms t = TermsOf(c.transform->localToWorldMatrix());
  const Collider2D::LocalShape shape = col.Shape();
  const bool moved = !(t == c.seen);
  if (!moved && !c.dirty && shape == c.shape && col.isTrigger == c.trigger) return;
  c.seen = t;
  c.shape = shape;

  b2Body* body = nullptr;
  if (c.attached) {
    body = bodies_[static_cast<size_t>(c.attached->slot_)].body;
  } else {
    const float angle = WorldAngle(c.transform);
    if (!c.ownBody) {
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position.Set(t.tx, t.ty);
      def.angle = angle;
      c.ownBody = world_->CreateBody(&def);
    } else if (moved) {
      const b2Vec2 p = c.ownBody->GetPosition();
      if (p.x != t.tx || p.y != t.ty || c.ownBody->GetAngle() != angle) {
        c.ownBody->SetTransform({t.tx, t.ty}, angle);
        if (c.fixture) QueueOnce(toWake_, c.ownBody);
      }
    }
    body = c.ownBody;
  }

  const Built want = ComputeBuilt(c, body);
  const bool triggerChanged = col.isTrigger != c.trigger;
  c.trigger = col.isTrigger;
  const bool wasDirty = c.dirty;
  c.dirty = false;
  if (!wasDirty && !triggerChanged && want.Matches(c.built)) return;
  if (want.empty) {
    DropFixture(c);
    c.built = want;
    return;
  }
  const bool sameKind = c.fixture && (c.fixture->GetType() == b2Shape::e_circle) == want.circle;
  if (sameKind) {
    // Edited in place rather than remade: a remade fixture would end and
    // begin its contacts again, so a trigger being scaled by a tween would
    // report exits and enters with what it never left.
    b2Shape* shape2 = c.fixture->GetShape();
    if (want.circle) {
      auto* circle = static_cast<b2CircleShape*>(shape2);
      circle->m_p.Set(want.cx, want.cy);
      circle->m_radius = want.hx;
    } else {
      static_cast<b2PolygonShape*>(shape2)->SetAsBox(want.hx, want.hy, {want.cx, want.cy}, want.angle);
    }
    if (c.fixture->IsSensor() != c.trigger) c.fixture->SetSensor(c.trigger);
    QueueOnce(toRefresh_, body);
  } else {
    DropFixture(c);
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef def;
    if (want.circle) {
      circle.m_p.Set(want.cx, want.cy);
      circle.m_radius = want.hx;
      def.shape = &circle;
    } else {
      box.SetAsBox(want.hx, want.hy, {want.cx, want.cy}, want.angle);
      def.shape = &box;
    }
    def.density = 1.0f;  // the body's mass is set apart, from Rigidbody2D::mass
    def.friction = 0.4f;
    def.isSensor = c.trigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&col);
    c.fixture = body->CreateFixture(&def);
  }
  c.built = want;
  if (c.attached) bodies_[static_cast<size_t>(c.attached->slot_)].massDirty = true;
  if (body->GetType() == b2_staticBody) QueueOnce(toWake_, body);
}

void PhysicsSystem::ApplyMass(BodySlot& b) {
  b.massDirty = false;
  if (b.body->GetType() != b2_dynamicBody) return;
  // Box2D derives mass from density and area; keep the shapes' centre and
  // inertia distribution but scale them to the mass the component asks for.
  b.body->ResetMassData();
  b2MassData md;
  b.body->GetMassData(&md);
  const float mass = std::max(b.mass, 1e-4f);
  const float c2 = b2Dot(md.center, md.center);
  const float central = md.I - md.mass * c2;
  const float k = md.mass > 0 ? mass / md.mass : 1.0f;
  md.I = central * k + mass * c2;
  md.mass = mass;
  b.body->SetMassData(&md);
}

void PhysicsSystem::WakeOverlapping(b2Body* body) {
  if (!body->IsEnabled()) return;
  struct Waker final : b2QueryCallback {
    b2Body* self;
    bool ReportFixture(b2Fixture* f) override {
      b2Body* other = f->GetBody();
      if (other != self && other->GetType() != b2_staticBody && !other->IsAwake()) other->SetAwake(true);
      return true;
    }
  } waker;
  waker.self = body;
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) world_->QueryAABB(&waker, f->GetAABB(i));
}

// ---- The step ----

void PhysicsSystem::FixedStep() {
  if (!world_) return;
  Sync();
  const float dt = Time::fixedDeltaTime();
  if (dt <= 0) return;
  for (BodySlot& b : bodies_) {
    if (!b.moving) continue;
    if (b.type == RigidbodyType2D::Static) {
      b.moving = false;
      b.body->SetTransform({b.moveX, b.moveY}, b.body->GetAngle());
      QueueOnce(toWake_, b.body);
      continue;
    }
    // A velocity that lands on the target in one step sweeps the path, so
    // contacts on the way are seen; the body's own velocity comes back after.
    const b2Vec2 v = b.body->GetLinearVelocity();
    b.savedVx = v.x;
    b.savedVy = v.y;
    const b2Vec2 p = b.body->GetPosition();
    b.body->SetLinearVelocity({(b.moveX - p.x) / dt, (b.moveY - p.y) / dt});
    b.body->SetAwake(true);
  }
  WakeQueued();

  // A scene without bodies (a menu) has nothing to step, fifty times a second.
  if (world_->GetBodyCount() > 0) world_->Step(dt, kVelocityIterations, kPositionIterations);

  for (BodySlot& b : bodies_) {
    if (!b.moving) continue;
    b.moving = false;
    b.body->SetLinearVelocity({b.savedVx, b.savedVy});
    // Box2D caps how far a body goes in one step; a kinematic body is where
    // it was sent all the same.
    const b2Vec2 p = b.body->GetPosition();
    if (b.type == RigidbodyType2D::Kinematic && (p.x != b.moveX || p.y != b.moveY))
      b.body->SetTransform({b.moveX, b.moveY}, b.body->GetAngle());
  }
  WriteBack();
  DeliverTriggers();
}

void PhysicsSystem::WriteBack() {
  for (BodySlot& b : bodies_) {
    if (b.type == RigidbodyType2D::Static || !b.simulated) continue;
    const b2Vec2 p = b.body->GetPosition();
    const float angle = b.body->GetAngle();
    if (p.x == b.px && p.y == b.py && angle == b.angle) continue;
    Transform* t = b.transform;
    t->SetPosition({p.x, p.y, t->position().z});
    if (angle != b.angle) {
      const Vector3 e = t->eulerAngles();
      t->SetEulerAngles({e.x, e.y, angle * Mathf::Rad2Deg});
    }
    b.px = p.x;
    b.py = p.y;
    b.angle = angle;
    // What we wrote is not a move by scene code.
    b.seen = TermsOf(t->localToWorldMatrix());
  }
}

void PhysicsSystem::DeliverTriggers() {
  if (pending_.empty()) return;
  // Hooks may disable or destroy colliders, which records their exits: those
  // go to the next step's batch.
  std::vector<TriggerEvent> batch;
  batch.swap(pending_);
  for (const TriggerEvent& e : batch) {
    if (Collider2D* a = e.a.get(); a && e.b) Notify(*a, e.b, e.enter);
    if (Collider2D* b = e.b.get(); b && e.a) Notify(*b, e.a, e.enter);
  }
}

void PhysicsSystem::Notify(Collider2D& self, const Ref<Collider2D>& other, bool enter) {
  GameObject* object = self.gameObject();
  if (!object) return;
  // A hook may add, disable or destroy components (or the other collider):
  // walk a copy and check each target just before its call.
  std::vector<Ref<Component>> targets;
  targets.reserve(object->components().size());
  for (const auto& c : object->components()) targets.emplace_back(c.get());
  for (const Ref<Component>& ref : targets) {
    Collider2D* o = other.get();
    if (!o) return;
    Component* c = ref.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (enter)
      c->OnTriggerEnter2D(*o);
    else
      c->OnTriggerExit2D(*o);
  }
}

// ---- Queries ----

Collider2D* PhysicsSystem::PointQuery(Vector2 point) {
  struct Query final : b2QueryCallback {
    PhysicsSystem* system;
    b2Vec2 p;
    Collider2D* best = nullptr;
    float bestZ = 0;
    uint64_t bestOrder = 0;
    bool ReportFixture(b2Fixture* f) override {
      if (!f->TestPoint(p)) return true;
      Collider2D* c = ColliderOf(f);
      if (!c || c->slot_ < 0) return true;
      const ColliderSlot& s = system->colliders_[static_cast<size_t>(c->slot_)];
      if (!best || s.seen.tz < bestZ || (s.seen.tz == bestZ && s.order > bestOrder)) {
        best = c;
        bestZ = s.seen.tz;
        bestOrder = s.order;
      }
      return true;
    }
  } query;
  query.system = this;
  query.p.Set(point.x, point.y);
  b2AABB box;
  box.lowerBound = query.p;
  box.upperBound = query.p;
  world_->QueryAABB(&query, box);
  return query.best;
}

Collider2D* PhysicsSystem::OverlapPoint(Vector2 point) {
  if (!world_) return nullptr;
  Sync();
  return PointQuery(point);
}

RaycastHit2D PhysicsSystem::Raycast(Vector2 origin, Vector2 direction, float distance) {
  RaycastHit2D hit;
  if (!world_) return hit;
  Sync();
  // A point query, and also a ray that starts inside a collider: Box2D's ray
  // cast skips shapes containing the origin, scene code expects to hit them.
  if (Collider2D* inside = PointQuery(origin)) {
    hit.collider = inside;
    hit.point = origin;
    return hit;
  }
  const float length = direction.magnitude();
  if (!(length > 0) || !(distance > 0)) return hit;
  distance = std::min(distance, kFarDistance);
  const Vector2 dir = direction / length;
  struct Closest final : b2RayCastCallback {
    b2Fixture* fixture = nullptr;
    b2Vec2 point, normal;
    float fraction = 1;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
      if (!ColliderOf(f)) return -1;  // not ours: ignore
      fixture = f;
      point = p;
      normal = n;
      fraction = fr;
      return fr;  // only nearer hits from now on
    }
  } ray;
  const b2Vec2 p1(origin.x, origin.y);
  const b2Vec2 p2(origin.x + dir.x * distance, origin.y + dir.y * distance);
  world_->RayCast(&ray, p1, p2);
  if (!ray.fixture) return hit;
  hit.collider = ColliderOf(ray.fixture);
  hit.point = {ray.point.x, ray.point.y};
  hit.normal = {ray.normal.x, ray.normal.y};
  hit.fraction = ray.fraction;
  hit.distance = ray.fraction * distance;
  return hit;
}

// ---- For the components ----

b2Body* PhysicsSystem::BodyOf(Rigidbody2D& rb) {
  if (!world_ || rb.slot_ < 0) return nullptr;
  BodySlot& b = bodies_[static_cast<size_t>(rb.slot_)];
  SyncBodyFields(b);
  if (b.massDirty && !world_->IsLocked()) ApplyMass(b);
  return b.body;
}

void PhysicsSystem::QueueMove(Rigidbody2D& rb, Vector2 target) {
  if (!world_ || rb.slot_ < 0) return;
  BodySlot& b = bodies_[static_cast<size_t>(rb.slot_)];
  b.moving = true;
  b.moveX = target.x;
  b.moveY = target.y;
}

Rigidbody2D* PhysicsSystem::AttachedBodyOf(const Collider2D& c) {
  if (!world_ || c.slot_ < 0) return FindAttachable(c);
  Sync();
  return colliders_[static_cast<size_t>(c.slot_)].attached;
}

bool PhysicsSystem::ColliderContains(const Collider2D& c, Vector2 point) {
  if (!world_ || c.slot_ < 0) return false;
  Sync();
  const b2Fixture* f = colliders_[static_cast<size_t>(c.slot_)].fixture;
  return f && f->GetBody()->IsEnabled() && f->TestPoint({point.x, point.y});
}

Rect PhysicsSystem::ColliderBounds(const Collider2D& c) {
  if (!world_ || c.slot_ < 0) return {};
  Sync();
  const b2Fixture* f = colliders_[static_cast<size_t>(c.slot_)].fixture;
  if (!f) return {};
  const b2Transform& xf = f->GetBody()->GetTransform();
  const b2Shape* shape = f->GetShape();
  if (shape->GetType() == b2Shape::e_circle) {
    const auto* circle = static_cast<const b2CircleShape*>(shape);
    const b2Vec2 center = b2Mul(xf, circle->m_p);
    const float r = circle->m_radius;
    return {center.x - r, center.y - r, 2 * r, 2 * r};
  }
  // The exact box: Box2D's own boxes carry a polygon skin and a margin.
  const auto* poly = static_cast<const b2PolygonShape*>(shape);
  b2Vec2 lo = b2Mul(xf, poly->m_vertices[0]);
  b2Vec2 hi = lo;
  for (int i = 1; i < poly->m_count; ++i) {
    const b2Vec2 v = b2Mul(xf, poly->m_vertices[i]);
    lo = b2Min(lo, v);
    hi = b2Max(hi, v);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace engine
