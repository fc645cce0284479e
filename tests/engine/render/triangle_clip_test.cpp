/*
 * Checks the cutting of textured geometry to a drawable rectangle. ClipTriangles reads indexed
 * triangles and fills a plain vertex list, three per triangle, while ClipAxisAlignedQuad edits a
 * quad's four corners in place and refuses a turned one. GeometryWithin judges whether vertices
 * lie in the area, before and after a cut. The quads come mainly from Square, whose texture runs 0
 * to 1 along both sides, so the expected u and v of a cut corner follow from its position alone.
 */
#include "engine/render/triangle_clip.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

Vertex V(float x, float y, float u, float v) { return {{x, y}, Color::white(), {u, v}}; }

// A quad as DrawQuad sends it: corners top-left, top-right, bottom-right, bottom-left.
struct Quad {
  Vertex v[4];
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
};

Quad Square(float left, float top, float size) {
  return {{V(left, top, 0, 0), V(left + size, top, 1, 0), V(left + size, top + size, 1, 1), V(left, top + size, 0, 1)}};
}

TEST(TriangleClip, AFarReachingQuadIsCutToTheAreaWithItsTextureInPlace) {
  // 3.6 million pixels a side, centred on a 100 x 100 area: what a camera of
  // orthographic size 0.0001 makes of a one-unit sprite.
  const float half = 1.8e6f;
  Quad q = Square(50 - half, 50 - half, 2 * half);
  const Rect area{0, 0, 100, 100};
  // The quad has to start outside the area, or the checks below could pass with no cutting done.
  EXPECT_FALSE(GeometryWithin(q.v, 4, area));
  std::vector<Vertex> out;
  ClipTriangles(q.v, 4, Quad::kIndices, 6, area, out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.size() % 3, 0u);
  for (const Vertex& v : out) {
    EXPECT_TRUE(GeometryWithin(&v, 1, area)) << v.position.x << ", " << v.position.y;
    // The texture coordinate follows the position: u = (x - left) / width.
    EXPECT_NEAR(v.uv.x, (v.position.x - (50 - half)) / (2 * half), 1e-6);
    EXPECT_NEAR(v.uv.y, (v.position.y - (50 - half)) / (2 * half), 1e-6);
  }
  // Together the pieces cover the whole area once.
  double covered = 0;
  // Half the cross product of two edges is a triangle's area, and abs makes the winding
  // irrelevant. A gap would pull the sum under 10000, an overlap would push it over.
  for (size_t i = 0; i < out.size(); i += 3) {
    const Vector2 a = out[i].position, b = out[i + 1].position, c = out[i + 2].position;
    covered += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  EXPECT_NEAR(covered, 100.0 * 100.0, 1.0);
}

TEST(TriangleClip, AnUnrotatedQuadStaysAQuadWithItsTextureCut) {
  const Rect area{0, 0, 100, 100};
  Quad q = Square(-100, 50, 400);  // x from -100 to 300, y from 50 to 450
  bool empty = true;
  ASSERT_TRUE(ClipAxisAlignedQuad(q.v, area, empty));
  EXPECT_FALSE(empty);
  EXPECT_EQ(q.v[0].position, Vector2(0, 50));
  EXPECT_EQ(q.v[2].position, Vector2(100, 100));
  // u at the new left edge is (0 + 100) / 400 = 0.25 and at the right (100 + 100) / 400 = 0.5; v
  // at the bottom is (100 - 50) / 400 = 0.125.
  EXPECT_FLOAT_EQ(q.v[0].uv.x, 0.25f);
  EXPECT_FLOAT_EQ(q.v[2].uv.x, 0.5f);
  EXPECT_FLOAT_EQ(q.v[2].uv.y, 0.125f);

  Quad away = Square(200, 200, 10);
  ASSERT_TRUE(ClipAxisAlignedQuad(away.v, area, empty));
  EXPECT_TRUE(empty);

  Quad turned = {{V(50, 0, 0, 0), V(100, 50, 1, 0), V(50, 100, 1, 1), V(0, 50, 0, 1)}};
  EXPECT_FALSE(ClipAxisAlignedQuad(turned.v, area, empty)) << "a turned quad is cut into triangles instead";
}

TEST(TriangleClip, KeepsWhatIsInsideAndDropsWhatCannotBeDrawn) {
  const Rect area{0, 0, 100, 100};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Quad quad;
    size_t vertices;
  };
  // Corner 0 belongs to both triangles of kIndices, so a single NaN there leaves 0 vertices, not
  // 3.
  const Case cases[] = {
      {"inside: both triangles as they are", Square(10, 10, 20), 6},
      {"outside: nothing", Square(500, 500, 20), 0},
      {"a corner at NaN: its triangles go", {{V(nan, 10, 0, 0), V(30, 10, 1, 0), V(30, 30, 1, 1), V(10, 30, 0, 1)}}, 0},
  };
  for (const Case& c : cases) {
    std::vector<Vertex> out;
    ClipTriangles(c.quad.v, 4, Quad::kIndices, 6, area, out);
    EXPECT_EQ(out.size(), c.vertices) << c.what;
  }
  Quad inside = Square(10, 10, 20);
  EXPECT_TRUE(GeometryWithin(inside.v, 4, area));
  const int badIndices[3] = {0, 1, 7};
  std::vector<Vertex> out;
  ClipTriangles(inside.v, 4, badIndices, 3, area, out);
  EXPECT_TRUE(out.empty()) << "an index past the vertices drops its triangle";
}

}  // namespace
}  // namespace engine
