/*
 * Reads the fields of the physics components from templates and registers the three types under
 * the names templates use. Values are only stored here; PhysicsSystem takes them over when a
 * component joins or at a later sync.
 */
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {
namespace {
void ReadCollider(Collider2D& c, FieldReader& in) {
  in.Read("isTrigger", c.isTrigger);
  in.Read("offset", c.offset);
}
}  // namespace

void Rigidbody2D::Deserialize(FieldReader& in) {
  std::string type;
  in.Read("bodyType", type);
  if (type == "Dynamic") bodyType = RigidbodyType2D::Dynamic;
  else if (type == "Kinematic") bodyType = RigidbodyType2D::Kinematic;
  else if (type == "Static") bodyType = RigidbodyType2D::Static;
  else if (!type.empty()) in.Warn("bodyType must be Dynamic, Kinematic or Static, not " + type);
  in.Read("gravityScale", gravityScale);
  // Stored unchecked; PhysicsSystem::ApplyMass raises anything below 0.0001 to that value.
  in.Read("mass", mass);
  in.Read("drag", drag);
  in.Read("angularDrag", angularDrag);
  in.Read("freezeRotation", freezeRotation);
  in.Read("simulated", simulated);
}

void BoxCollider2D::Deserialize(FieldReader& in) {
  ReadCollider(*this, in);
  // A negative width or height is accepted, since Shape() drops the sign.
  in.Read("size", size);
}

void CircleCollider2D::Deserialize(FieldReader& in) {
  ReadCollider(*this, in);
  in.Read("radius", radius);
}

void RegisterPhysicsComponents() {
  ComponentRegistry::Add<Rigidbody2D>("Rigidbody2D");
  ComponentRegistry::Add<BoxCollider2D>("BoxCollider2D");
  ComponentRegistry::Add<CircleCollider2D>("CircleCollider2D");
}

}  // namespace engine
