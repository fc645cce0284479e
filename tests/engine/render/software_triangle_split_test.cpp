/*
 * Checks the splitting of triangles that are too large for the software renderer's arithmetic.
 * SoftwareSplitDepth picks a depth from the triangles' positions and the texture's size, and
 * SplitTriangles then cuts each triangle into four that many times over, writing a flat list with
 * three vertices a piece. The tests hold the pieces to the raster limit and compare area, texture
 * mapping and shared edges with the uncut shape.
 */
#include "engine/render/sdl/software_triangle_split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace engine::sdl {
namespace {

Vertex At(float x, float y, float u, float v) { return Vertex{Vector2{x, y}, Color::white(), Vector2{u, v}}; }

// Half the cross product of two edges, made positive, so the winding of the triangle doesn't
// matter.
double Area(const Vertex& a, const Vertex& b, const Vertex& c) {
  return std::abs((b.position.x - a.position.x) * (c.position.y - a.position.y) -
                  (b.position.y - a.position.y) * (c.position.x - a.position.x)) /
         2;
}

// A quad as the sprites draw it: corners top-left, top-right, bottom-right, bottom-left.
struct Quad {
  Vertex corners[4];
  // Two triangles that share the diagonal from corner 0 to corner 2.
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
};

Quad Upright(float x, float y, float w, float h) {
  return Quad{{At(x, y, 0, 0), At(x + w, y, 1, 0), At(x + w, y + h, 1, 1), At(x, y + h, 0, 1)}};
}

// Both sizes count: a 1560 x 720 quad with a 128 x 64 texture needs no split, while one of 2048 x
// 1536 with a picture as large needs two or three levels. A texture size of 0 x 0 means
// untextured, where position alone can still force a split. Rows with two different bounds accept
// any depth between them.
TEST(SoftwareTriangleSplit, DepthFollowsTriangleAndTextureSize) {
  struct Case {
    const char* what;
    Quad quad;
    int texW, texH;
    int minDepth, maxDepth;
  } cases[] = {
      {"a button", Upright(10, 10, 200, 120), 256, 256, 0, 0},
      {"a full-screen background at 1560x720", Upright(0, 0, 1560, 720), 128, 64, 0, 0},
      {"the ending's mascot at 2048x1536", Upright(500, 300, 1000, 1000), 1024, 1024, 1, 2},
      {"a full-screen background at 2048x1536 from a 2048 picture", Upright(0, 0, 2048, 1536), 2048, 1536,
       2, 3},
      {"untextured, screen-sized", Upright(0, 0, 2400, 1080), 0, 0, 0, 0},
      {"untextured, absurdly far out", Upright(-30000, -30000, 60000, 60000), 0, 0, 1, 6},
  };
  for (const Case& c : cases) {
    int depth = SoftwareSplitDepth(c.quad.corners, 4, Quad::kIndices, 6, c.texW, c.texH);
    EXPECT_GE(depth, c.minDepth) << c.what;
    EXPECT_LE(depth, c.maxDepth) << c.what;
  }
}

TEST(SoftwareTriangleSplit, SplitPiecesAreWithinTheLimitCoverTheSameAreaAndKeepTheTextureMapping) {
  // A turned quad over a 2048 x 2048 picture, past the limit by far.
  const Quad quad{{At(300, 100, 0, 0), At(1700, 250, 1, 0), At(1600, 1400, 1, 1), At(200, 1250, 0, 1)}};
  const int depth = SoftwareSplitDepth(quad.corners, 4, Quad::kIndices, 6, 2048, 2048);
  ASSERT_GE(depth, 1);
  ASSERT_LE(depth, kMaxSoftwareSplitDepth);
  std::vector<Vertex> pieces;
  SplitTriangles(quad.corners, 4, Quad::kIndices, 6, depth, pieces);
  // Each level turns one triangle into four, so depth 2 would make 6 * 16 = 96 vertices out of the
  // 6 indices.
  ASSERT_EQ(pieces.size(), 6u * (1u << (2 * depth)));

  double before = Area(quad.corners[0], quad.corners[1], quad.corners[2]) +
                  Area(quad.corners[0], quad.corners[2], quad.corners[3]);
  double after = 0;
  for (size_t i = 0; i < pieces.size(); i += 3) {
    EXPECT_LE(SoftwareRasterProduct(pieces[i], pieces[i + 1], pieces[i + 2], 2048, 2048),
              kSoftwareRasterLimit);
    after += Area(pieces[i], pieces[i + 1], pieces[i + 2]);
  }
  // A lost piece would lower the sum and an overlapping one would raise it. The tolerance scales
  // with the area because the positions are floats.
  EXPECT_NEAR(after, before, before * 1e-5);

  // Within the first triangle (corners 0, 1, 2) texture coordinates stay the affine function of
  // the position they were: u, v from the barycentric weights of the original corners.
  const Vertex &a = quad.corners[0], &b = quad.corners[1], &c = quad.corners[2];
  const double full = Area(a, b, c);
  // The first half of the output belongs to the first triangle, which relies on SplitTriangles
  // writing its pieces in the order of the input triangles.
  for (size_t i = 0; i < pieces.size() / 2; ++i) {
    const Vertex& p = pieces[i];
    // A corner's weight is the area of the triangle that p forms with the other two corners, over
    // the full area; at p = a this gives 1, 0, 0. Area has no sign, so the weights are right only
    // for points inside the triangle.
    double wa = Area(p, b, c) / full, wb = Area(a, p, c) / full, wc = Area(a, b, p) / full;
    EXPECT_NEAR(wa * a.uv.x + wb * b.uv.x + wc * c.uv.x, p.uv.x, 1e-4);
    EXPECT_NEAR(wa * a.uv.y + wb * b.uv.y + wc * c.uv.y, p.uv.y, 1e-4);
  }
}

// Both halves of a quad split the shared diagonal at the very same points, so the pieces meet
// without cracks whichever way round each half runs along it.
TEST(SoftwareTriangleSplit, TrianglesSharingAnEdgeSplitItAtIdenticalPoints) {
  // Fractional corners let a rounding difference between the two directions show, where round
  // numbers could hide it.
  const Quad quad{{At(13.3f, 7.1f, 0, 0), At(1791.7f, 90.2f, 1, 0), At(1650.9f, 1333.3f, 1, 1), At(3.9f, 1201.6f, 0, 1)}};
  std::vector<Vertex> first, second;
  const int firstHalf[3] = {0, 1, 2}, secondHalf[3] = {2, 3, 0};  // the diagonal 0-2, once each way
  SplitTriangles(quad.corners, 4, firstHalf, 3, 3, first);
  SplitTriangles(quad.corners, 4, secondHalf, 3, 3, second);
  const Vector2 from = quad.corners[0].position, to = quad.corners[2].position;
  auto onDiagonal = [&](const std::vector<Vertex>& pieces) {
    std::set<std::pair<float, float>> points;
    for (const Vertex& v : pieces) {
      // Twice the area of the triangle from-to-v, which is the distance from the diagonal times
      // its length. The diagonal is about 2107 long, so a value below 1 means within roughly
      // 0.0005 of the line.
      double cross = (to.x - from.x) * (v.position.y - from.y) - (to.y - from.y) * (v.position.x - from.x);
      if (std::abs(cross) < 1.0) points.insert({v.position.x, v.position.y});
    }
    return points;
  };
  auto a = onDiagonal(first), b = onDiagonal(second);
  // Depth 3 halves the edge three times, giving 8 segments and 9 points; corners shared by
  // neighbouring pieces collapse in the set.
  EXPECT_EQ(a.size(), 9u);  // 2^3 segments
  // Compared exactly, without a tolerance, since even a tiny difference could open a crack.
  EXPECT_EQ(a, b);
}

TEST(SoftwareTriangleSplit, PlainTriangleListsAndDepthZeroPassThrough) {
  const Vertex list[6] = {At(0, 0, 0, 0), At(10, 0, 1, 0), At(10, 10, 1, 1),
                          At(0, 0, 0, 0), At(10, 10, 1, 1), At(0, 10, 0, 1)};
  // Null indices with a count of 0 mean the vertices are already a list, read three at a time.
  EXPECT_EQ(SoftwareSplitDepth(list, 6, nullptr, 0, 64, 64), 0);
  std::vector<Vertex> out;
  SplitTriangles(list, 6, nullptr, 0, 0, out);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[4].position.x, 10);
  out.clear();
  SplitTriangles(list, 6, nullptr, 0, 1, out);
  // Two triangles, four pieces each, three vertices a piece.
  EXPECT_EQ(out.size(), 24u);
}

}  // namespace
}  // namespace engine::sdl
