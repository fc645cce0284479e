// A circle in the object's local space; under a non-uniform scale it takes the
// larger of the x and y scales.
#pragma once

#include "engine/physics/collider_2d.h"

namespace engine {

class CircleCollider2D : public Collider2D {
 public:
  const char* TypeName() const override { return "CircleCollider2D"; }
  void Deserialize(FieldReader& in) override;
  /// Radius before scale, world units.
  float radius = 0.5f;
  LocalShape Shape() const override;
};

}  // namespace engine
