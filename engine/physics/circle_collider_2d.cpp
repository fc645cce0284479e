/*
 * Describes the circle with its radius made positive: -0.5 counts as 0.5.
 */
#include "engine/physics/circle_collider_2d.h"

#include <cmath>

namespace engine {

Collider2D::LocalShape CircleCollider2D::Shape() const {
  LocalShape s;
  s.circle = true;
  s.center = offset;
  s.radius = std::fabs(radius);
  return s;
}

}  // namespace engine
