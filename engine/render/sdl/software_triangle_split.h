// Keeps triangles within what SDL's software rasteriser can compute.
//
// SDL's software renderer draws a textured triangle with 32-bit integer edge functions on
// pixel positions doubled for half-pixel precision, and it multiplies the third corner's texel
// coordinate by the doubled-and-doubled triangle area ("s2_x_area" in SDL_triangle.c). A large
// triangle over a large texture overflows that product: SDL 2.26 then samples wrapped texel
// addresses (rows of garbage, sheared stripes), later versions refuse the triangle and draw
// nothing. On a 2048 x 1536 screen a full-height sprite from a 1024-texel picture is already past
// the limit; accelerated renderers are not affected.
//
// Splitting every triangle of a draw at its edge midpoints (one triangle into four) quarters each
// product, and an affine texture mapping is unchanged by the split. The whole draw is split to one
// depth so that triangles sharing an edge keep sharing the same points on it (no cracks).
#pragma once

#include <vector>

#include "engine/render/render_device.h"

namespace engine::sdl {

/// What the rasteriser's integer products may reach: half of INT32_MAX, which leaves room for the
/// truncation of positions to whole pixels that the renderer does after this check.
inline constexpr double kSoftwareRasterLimit = 1073741823.0;

/// The deepest split tried (4^6 = 4096 triangles from one); deeper means absurd coordinates.
inline constexpr int kMaxSoftwareSplitDepth = 6;

/// The largest integer product SDL's software rasteriser forms for one triangle drawn from a
/// texW x texH texture (0 x 0 untextured). A viewport moves the triangle, which changes none.
double SoftwareRasterProduct(const Vertex& a, const Vertex& b, const Vertex& c, int texW, int texH);

/// How many times the triangles must be split so that every one stays within the limit;
/// kMaxSoftwareSplitDepth + 1 when even that is not enough. `indices` may be null (vertices three
/// by three); indices must already be checked to be in range.
int SoftwareSplitDepth(const Vertex* vertices, int count, const int* indices, int indexCount, int texW,
                       int texH);

/// Appends the triangles, each split `depth` times at its edge midpoints, to `out` as a plain
/// triangle list (three vertices a triangle).
void SplitTriangles(const Vertex* vertices, int count, const int* indices, int indexCount, int depth,
                    std::vector<Vertex>& out);

}  // namespace engine::sdl
