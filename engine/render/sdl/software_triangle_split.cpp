#include "engine/render/sdl/software_triangle_split.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

// The renderer truncates positions and texel coordinates toward zero, as a C cast does.
double Truncated(float v) { return std::trunc(static_cast<double>(v)); }

Vertex Mid(const Vertex& p, const Vertex& q) {
  // Symmetric in p and q, so both triangles on a shared edge get bit-identical midpoints.
  return Vertex{Vector2{(p.position.x + q.position.x) * 0.5f, (p.position.y + q.position.y) * 0.5f},
                Color{(p.color.r + q.color.r) * 0.5f, (p.color.g + q.color.g) * 0.5f, (p.color.b + q.color.b) * 0.5f,
                      (p.color.a + q.color.a) * 0.5f},
                Vector2{(p.uv.x + q.uv.x) * 0.5f, (p.uv.y + q.uv.y) * 0.5f}};
}

void Split(const Vertex& a, const Vertex& b, const Vertex& c, int depth, std::vector<Vertex>& out) {
  if (depth <= 0) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    return;
  }
  const Vertex ab = Mid(a, b), bc = Mid(b, c), ca = Mid(c, a);
  Split(a, ab, ca, depth - 1, out);
  Split(ab, b, bc, depth - 1, out);
  Split(ca, bc, c, depth - 1, out);
  Split(ab, bc, ca, depth - 1, out);
}

template <typename Visit>
void ForEachTriangle(const Vertex* vertices, int count, const int* indices, int indexCount, Visit visit) {
  const int corners = indices ? indexCount : count;
  for (int i = 0; i + 2 < corners; i += 3) {
    if (indices) {
      visit(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
    } else {
      visit(vertices[i], vertices[i + 1], vertices[i + 2]);
    }
  }
}

}  // namespace

double SoftwareRasterProduct(const Vertex& a, const Vertex& b, const Vertex& c, int texW, int texH) {
  const Vertex* corners[3] = {&a, &b, &c};
  double x[3], y[3], texel = 0;
  for (int i = 0; i < 3; ++i) {
    // Whole pixels, doubled for the half-pixel fixed point.
    x[i] = 2 * Truncated(corners[i]->position.x);
    y[i] = 2 * Truncated(corners[i]->position.y);
    texel = std::max({texel, std::abs(Truncated(corners[i]->uv.x * static_cast<float>(texW))),
                      std::abs(Truncated(corners[i]->uv.y * static_cast<float>(texH)))});
  }
  // The doubled triangle area in fixed point, times a texel coordinate.
  const double area = std::abs((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]));
  // Edge functions at any pixel of the bounding box: two products of box extents.
  const double width = *std::max_element(x, x + 3) - *std::min_element(x, x + 3);
  const double height = *std::max_element(y, y + 3) - *std::min_element(y, y + 3);
  return std::max(texel * area, 2 * width * height);
}

int SoftwareSplitDepth(const Vertex* vertices, int count, const int* indices, int indexCount, int texW,
                       int texH) {
  double worst = 0;
  ForEachTriangle(vertices, count, indices, indexCount, [&](const Vertex& a, const Vertex& b, const Vertex& c) {
    worst = std::max(worst, SoftwareRasterProduct(a, b, c, texW, texH));
  });
  // Each split halves every edge, so every product drops to a quarter.
  int depth = 0;
  while (worst > kSoftwareRasterLimit && depth <= kMaxSoftwareSplitDepth) {
    worst /= 4;
    ++depth;
  }
  return depth;
}

void SplitTriangles(const Vertex* vertices, int count, const int* indices, int indexCount, int depth,
                    std::vector<Vertex>& out) {
  ForEachTriangle(vertices, count, indices, indexCount,
                  [&](const Vertex& a, const Vertex& b, const Vertex& c) { Split(a, b, c, depth, out); });
}

}  // namespace engine::sdl
