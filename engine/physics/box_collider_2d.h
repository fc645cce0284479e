// An axis-aligned box in the object's local space (rotated and scaled with the
// object in the world).
#pragma once

#include "engine/physics/collider_2d.h"

namespace engine {

class BoxCollider2D : public Collider2D {
 public:
  const char* TypeName() const override { return "BoxCollider2D"; }
  void Deserialize(FieldReader& in) override;
  /// Width and height before scale, world units.
  Vector2 size{1, 1};
  LocalShape Shape() const override;
};

}  // namespace engine
