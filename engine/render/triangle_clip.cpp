/*
 * Reduces 2D geometry to a rectangle by three routes of rising cost: a bounds test that changes
 * nothing, an in-place cut for axis-aligned quads of one colour, and a general polygon clip for
 * triangle lists. The quad cut returns false before writing to any vertex, so the same data can
 * still go through the general route. That route runs a triangle through four half-plane passes
 * sharing two buffers, then splits the convex remainder into a fan of triangles.
 */
#include "engine/render/triangle_clip.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

Vertex Lerp(const Vertex& a, const Vertex& b, float t) {
  return {{a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t},
          {a.color.r + (b.color.r - a.color.r) * t, a.color.g + (b.color.g - a.color.g) * t,
           a.color.b + (b.color.b - a.color.b) * t, a.color.a + (b.color.a - a.color.a) * t},
          {a.uv.x + (b.uv.x - a.uv.x) * t, a.uv.y + (b.uv.y - a.uv.y) * t}};
}

bool Finite(const Vertex& v) { return std::isfinite(v.position.x) && std::isfinite(v.position.y); }

// One Sutherland-Hodgman pass: keeps the side where distance(v) >= 0.
template <class Distance>
void ClipAgainst(std::vector<Vertex>& polygon, std::vector<Vertex>& scratch, Distance distance) {
  scratch.clear();
  for (size_t i = 0; i < polygon.size(); ++i) {
    // These references point into polygon while new corners go to scratch, so growing scratch
    // cannot invalidate them.
    const Vertex& a = polygon[i];
    const Vertex& b = polygon[(i + 1) % polygon.size()];
    const double da = distance(a), db = distance(b);
    if (da >= 0) scratch.push_back(a);
    // One distance is negative and the other is not, so da - db is never zero. With da = 3 and db
    // = -1, t is 0.75 and the new corner lies three quarters of the way from a to b.
    if ((da >= 0) != (db >= 0)) scratch.push_back(Lerp(a, b, static_cast<float>(da / (da - db))));
  }
  polygon.swap(scratch);
}

}  // namespace

bool GeometryWithin(const Vertex* vertices, int count, Rect reach) {
  for (int i = 0; i < count; ++i) {
    const Vector2& p = vertices[i].position;
    // Written so that NaN fails too.
    if (!(p.x >= reach.x && p.x <= reach.x + reach.width && p.y >= reach.y && p.y <= reach.y + reach.height))
      return false;
  }
  return true;
}

bool ClipAxisAlignedQuad(Vertex (&q)[4], Rect bounds, bool& empty) {
  empty = false;
  for (const Vertex& v : q)
    if (!Finite(v)) return false;
  // The comparisons are exact, so a slightly rotated quad is refused, while a mirrored one passes.
  // The last two demand a non-zero width and height, which the division in cut relies on.
  const bool shaped = q[0].position.y == q[1].position.y && q[1].position.x == q[2].position.x &&
                      q[2].position.y == q[3].position.y && q[3].position.x == q[0].position.x &&
                      q[0].uv.y == q[1].uv.y && q[1].uv.x == q[2].uv.x && q[2].uv.y == q[3].uv.y &&
                      q[3].uv.x == q[0].uv.x && q[0].position.x != q[1].position.x &&
                      q[0].position.y != q[3].position.y;
  if (!shaped) return false;
  // The cut moves only positions and texture coordinates; differing corner colours would need
  // interpolating as well.
  for (const Vertex& v : q)
    if (!(v.color == q[0].color)) return false;
  // Along x: corners 0 and 3 share one side, 1 and 2 the other; along y 0 and 1, 3 and 2.
  auto cut = [](float& a, float& b, float& ua, float& ub, float lo, float hi) {
    // Copies of the original ends, because the second cut must interpolate along the uncut edge
    // after a and ua have changed. An edge from -10 to 30 with texture 0 to 1, cut to 0..20, gets
    // texture 0.25 to 0.75.
    const float a0 = a, b0 = b, ua0 = ua, ub0 = ub;
    auto at = [&](float p) { return ua0 + (ub0 - ua0) * ((p - a0) / (b0 - a0)); };
    const float from = std::min(a0, b0), to = std::max(a0, b0);
    if (to <= lo || from >= hi) return false;
    if (a0 < lo) a = lo, ua = at(lo);
    if (a0 > hi) a = hi, ua = at(hi);
    if (b0 < lo) b = lo, ub = at(lo);
    if (b0 > hi) b = hi, ub = at(hi);
    return true;
  };
  float x0 = q[0].position.x, x1 = q[1].position.x, u0 = q[0].uv.x, u1 = q[1].uv.x;
  float y0 = q[0].position.y, y1 = q[3].position.y, v0 = q[0].uv.y, v1 = q[3].uv.y;
  // Works on local copies, so a quad that falls outside keeps its vertices as they were. Merely
  // touching the border counts as outside.
  if (!cut(x0, x1, u0, u1, bounds.x, bounds.x + bounds.width) ||
      !cut(y0, y1, v0, v1, bounds.y, bounds.y + bounds.height)) {
    empty = true;
    return true;
  }
  q[0].position = {x0, y0}, q[0].uv = {u0, v0};
  q[1].position = {x1, y0}, q[1].uv = {u1, v0};
  q[2].position = {x1, y1}, q[2].uv = {u1, v1};
  q[3].position = {x0, y1}, q[3].uv = {u0, v1};
  return true;
}

void ClipTriangles(const Vertex* vertices, int count, const int* indices, int indexCount, Rect bounds,
                   std::vector<Vertex>& out) {
  const int corners = indices ? indexCount : count;
  const double left = bounds.x, top = bounds.y, right = bounds.x + bounds.width, bottom = bounds.y + bounds.height;
  std::vector<Vertex> polygon, scratch;
  for (int t = 0; t + 2 < corners; t += 3) {
    polygon.clear();
    for (int k = 0; k < 3; ++k) {
      const int i = indices ? indices[t + k] : t + k;
      // Leaving early makes the polygon shorter than three corners, and the size check below then
      // skips the triangle.
      if (i < 0 || i >= count || !Finite(vertices[i])) break;
      polygon.push_back(vertices[i]);
    }
    if (polygon.size() != 3) continue;
    ClipAgainst(polygon, scratch, [&](const Vertex& v) { return v.position.x - left; });
    ClipAgainst(polygon, scratch, [&](const Vertex& v) { return right - v.position.x; });
    ClipAgainst(polygon, scratch, [&](const Vertex& v) { return v.position.y - top; });
    ClipAgainst(polygon, scratch, [&](const Vertex& v) { return bottom - v.position.y; });
    // Five corners 0 to 4 give the triangles 0-1-2, 0-2-3 and 0-3-4. Writing k + 1 < size, not k <
    // size - 1, keeps an emptied polygon from wrapping the unsigned size.
    for (size_t k = 1; k + 1 < polygon.size(); ++k) {
      // A cut along an edge leaves slivers of no area; they draw nothing, and
      // software rasterizers divide by that area.
      const Vector2 a = polygon[0].position, b = polygon[k].position, c = polygon[k + 1].position;
      // The cross product is twice the area, and its sign depends on the winding, hence fabs.
      if (std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) < 1e-3f) continue;
      out.push_back(polygon[0]);
      out.push_back(polygon[k]);
      out.push_back(polygon[k + 1]);
    }
  }
}

}  // namespace engine
