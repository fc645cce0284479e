/*
 * Describes the box by half extents without sign: a width of -2 gives 1.
 */
#include "engine/physics/box_collider_2d.h"

#include <cmath>

namespace engine {

Collider2D::LocalShape BoxCollider2D::Shape() const {
  LocalShape s;
  s.center = offset;
  s.halfSize = {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
  return s;
}

}  // namespace engine
